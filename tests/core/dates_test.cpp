/*
 * Checks the date functions in two ways: against a table of all 119069 days from 1753 to 2078, and
 * against hand-picked cases for carrying, limits, fractions and formats. The fixture loads the
 * table once from a Python script, and its tests walk the same read-only rows, so they depend on
 * python3 being there. The plain tests after it need no table. Where `valueOr` is used, its
 * fallback is chosen to differ from the expected value, so a failed call shows up as a mismatch.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "reference.h"
#include "support/fixed_clock.h"

namespace daylo::core {
namespace {

using namespace std::chrono;

// One day of the reference table that tests/data/dates_reference.py prints.
struct RefDay {
  // The serial counts days from 30 December 1899, which is 0, and is negative before it. The
  // weekday runs from 1 for Sunday to 7 for Saturday.
  int serial, year, month, day, weekday;
  std::string dayName, monthName;
};

// Reads seven whitespace-separated fields per day, so the names must be single words. Reading
// stops at the first row that doesn't parse. Empty or damaged output therefore gives a short table
// rather than an error here, and `SetUp` catches that by its size.
std::vector<RefDay> loadReference() {
  std::string text = test::runReference("dates_reference.py");
  std::vector<RefDay> days;
  std::istringstream in(text);
  RefDay r;
  while (in >> r.serial >> r.year >> r.month >> r.day >> r.weekday >> r.dayName >> r.monthName)
    days.push_back(r);
  return days;
}

std::string describe(const RefDay& r) {
  return std::to_string(r.year) + "-" + std::to_string(r.month) + "-" + std::to_string(r.day) +
         " (serial " + std::to_string(r.serial) + ")";
}

// Every day of the calendar's range, checked against Python's datetime.
class DatesReference : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the script isn't started again for each test. The tests
  // share the table and must not change it.
  static void SetUpTestSuite() { days_ = new std::vector<RefDay>(loadReference()); }
  static void TearDownTestSuite() {
    delete days_;
    days_ = nullptr;
  }
  // The size comes first because `front()` and `back()` must not be called on an empty vector. A
  // fatal failure here also keeps the test body from running.
  void SetUp() override {
    // 1753-01-01 .. 2078-12-31 is 119069 days; a short table means python3 failed.
    ASSERT_EQ(days_->size(), 119069u) << "the reference table did not load (python3?)";
    ASSERT_EQ(days_->front().serial, kFirstSerial);
    ASSERT_EQ(days_->back().serial, kLastSerial);
  }
  static std::vector<RefDay>* days_;
};

std::vector<RefDay>* DatesReference::days_ = nullptr;

TEST_F(DatesReference, SerialTakenApartGivesYearMonthDayWeekday) {
  for (const RefDay& r : *days_) {
    // An error turns into 0, which no row has as year, month, day or weekday. The fatal form stops
    // at the first wrong day instead of reporting thousands.
    ASSERT_EQ(yearOf(r.serial).valueOr(0), r.year) << describe(r);
    ASSERT_EQ(monthOf(r.serial).valueOr(0), r.month) << describe(r);
    ASSERT_EQ(dayOf(r.serial).valueOr(0), r.day) << describe(r);
    ASSERT_EQ(weekdayOf(r.serial).valueOr(0), r.weekday) << describe(r);
  }
}

TEST_F(DatesReference, PartsGiveSerial) {
  for (const RefDay& r : *days_) {
    auto s = dateFromParts(r.year, r.month, r.day);
    // Success is checked on its own because a fallback of 0 would be a genuine serial, 30 December
    // 1899.
    ASSERT_TRUE(s.ok()) << describe(r);
    ASSERT_EQ(*s, r.serial) << describe(r);
  }
}

// The day count runs on from the first of each month: day n of a month is the
// same serial as the reference's n-1 days later.
TEST_F(DatesReference, DayCountsFromFirstOfMonth) {
  for (size_t i = 0; i < days_->size(); ++i) {
    const RefDay& r = (*days_)[i];
    if (r.day != 1) continue;
    for (int ahead : {31, 62, 400}) {
      // Row i is day 1, so day `ahead` is row i + ahead - 1: from 1 January 1753 (row 0), day 62
      // is row 61, 3 March. The offsets ascend, so once one runs past the table the rest would
      // too.
      if (i + ahead - 1 >= days_->size()) break;
      ASSERT_EQ(dateFromParts(r.year, r.month, ahead).valueOr(0), (*days_)[i + ahead - 1].serial)
          << describe(r) << " day " << ahead;
    }
    // Day 0 is the last day of the month before. The first row has no predecessor, and day 0 of
    // January 1753 is out of range.
    if (i > 0) {
      ASSERT_EQ(dateFromParts(r.year, r.month, 0).valueOr(0), (*days_)[i - 1].serial) << describe(r);
    }
  }
}

TEST_F(DatesReference, LongAndShortNames) {
  for (const RefDay& r : *days_) {
    std::string longDate = r.dayName + " " + r.monthName + " " + std::to_string(r.day) + ", " +
                           std::to_string(r.year);
    ASSERT_EQ(formatDate(r.serial, "DDDD mmmm d, yyyy").valueOr("?"), longDate) << describe(r);
    std::string shortNames = r.dayName.substr(0, 3) + " " + r.monthName.substr(0, 3);
    ASSERT_EQ(formatDate(r.serial, "ddd mmm").valueOr("?"), shortNames) << describe(r);
  }
}

TEST(Dates, RangeEnds) {
  EXPECT_EQ(dateFromParts(1753, 1, 1).valueOr(0), -53688);
  EXPECT_EQ(dateFromParts(2078, 12, 31).valueOr(0), 65380);
  EXPECT_EQ(dateFromParts(1900, 1, 1).valueOr(0), 2);
  EXPECT_EQ(dateFromParts(2000, 1, 1).valueOr(0), 36526);
  // The fallback is 1 here because the right answer is 0.
  EXPECT_EQ(dateFromParts(1899, 12, 30).valueOr(1), 0);
  EXPECT_EQ(weekdayOf(-53688).valueOr(0), 2);  // 1 January 1753 was a Monday
  EXPECT_TRUE(inRange(kFirstSerial));
  EXPECT_TRUE(inRange(kLastSerial));
  EXPECT_FALSE(inRange(kFirstSerial - 1));
  EXPECT_FALSE(inRange(kLastSerial + 1));
}

struct CarryCase {
  int year, month, day;
  int wantYear, wantMonth, wantDay;
};

// Years 0 to 99 mean 1900 to 1999. The month is carried into the year first, then days are counted
// from the first of that month: {2000, 13, 0} becomes January 2001, whose day 0 is 31 December
// 2000.
constexpr CarryCase kCarryCases[] = {
    {1999, 13, 1, 2000, 1, 1},    {1995, 3, 0, 1995, 2, 28},   {95, 3, 0, 1995, 2, 28},
    {0, 1, 1, 1900, 1, 1},        {99, 12, 31, 1999, 12, 31},  {96, 7, 4, 1996, 7, 4},       {1, 1, 1, 1901, 1, 1},
    {2000, 0, 1, 1999, 12, 1},    {2000, -1, 1, 1999, 11, 1},  {2000, -11, 1, 1999, 1, 1},
    {2000, -12, 1, 1998, 12, 1},  {2000, 24, 1, 2001, 12, 1},  {2000, 25, 1, 2002, 1, 1},
    {2000, 1, 0, 1999, 12, 31},   {2000, 2, 30, 2000, 3, 1},   {2000, 1, -30, 1999, 12, 1},
    {2000, 1, 366, 2000, 12, 31}, {2001, 1, 366, 2002, 1, 1},  {1900, 2, 29, 1900, 3, 1},
    {1800, 2, 29, 1800, 3, 1},    {2000, 2, 29, 2000, 2, 29},  {2000, 3, 0, 2000, 2, 29},
    {1900, 3, 0, 1900, 2, 28},    {1999, 12, 32, 2000, 1, 1},  {2000, 13, 0, 2000, 12, 31},
    // Carrying out of the range and back in: the resulting date decides.
    {1752, 13, 1, 1753, 1, 1},    {1752, 12, 32, 1753, 1, 1},  {2078, 13, 0, 2078, 12, 31},
    {2079, 1, 0, 2078, 12, 31},   {1753, 1, 119069, 2078, 12, 31},
};

TEST(Dates, DateFromPartsCarries) {
  for (const auto& c : kCarryCases) {
    std::ostringstream name;
    name << "dateFromParts(" << c.year << ", " << c.month << ", " << c.day << ")";
    auto s = dateFromParts(c.year, c.month, c.day);
    ASSERT_TRUE(s.ok()) << name.str();
    EXPECT_EQ(yearOf(*s).valueOr(0), c.wantYear) << name.str();
    EXPECT_EQ(monthOf(*s).valueOr(0), c.wantMonth) << name.str();
    EXPECT_EQ(dayOf(*s).valueOr(0), c.wantDay) << name.str();
  }
}

TEST(Dates, TwentyNinthOfFebruary) {
  // 1800 and 1900 are not leap years (divisible by 100), 2000 is (divisible by 400).
  EXPECT_EQ(monthOf(dateFromParts(1800, 2, 29).valueOr(0)).valueOr(0), 3);
  EXPECT_EQ(monthOf(dateFromParts(1900, 2, 29).valueOr(0)).valueOr(0), 3);
  EXPECT_EQ(monthOf(dateFromParts(2000, 2, 29).valueOr(0)).valueOr(0), 2);
  EXPECT_EQ(dayOf(dateFromParts(2000, 2, 29).valueOr(0)).valueOr(0), 29);
  // The gap between 28 February and 1 March shows the leap day without taking a serial apart: 1
  // day in 1900, 2 in 2000.
  EXPECT_EQ(dateFromParts(1900, 3, 1).valueOr(0) - dateFromParts(1900, 2, 28).valueOr(0), 1);
  EXPECT_EQ(dateFromParts(2000, 3, 1).valueOr(0) - dateFromParts(2000, 2, 28).valueOr(0), 2);
}

struct OutOfRangeCase {
  int year, month, day;
};

// Year 100 is the first that isn't read as a short year, so it stays 100 and is refused. The
// `INT_MAX` and `INT_MIN` rows require the carrying to end in an error, even where plain int
// arithmetic would overflow.
constexpr OutOfRangeCase kOutOfRange[] = {
    {2079, 1, 1},    {2078, 13, 1},    {2078, 12, 32}, {1753, 1, 0},      {1752, 12, 31},
    {1753, 0, 1},    {100, 1, 1},      {-1, 1, 1},     {9999, 12, 31},
    {2000, INT_MAX, 1}, {2000, INT_MIN, 1}, {2000, 1, INT_MAX}, {2000, 1, INT_MIN},
    {INT_MAX, 1, 1}, {INT_MIN, 1, 1},  {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN},
};

TEST(Dates, OutOfRangeIsIllegalFunctionCall) {
  for (const auto& c : kOutOfRange) {
    auto s = dateFromParts(c.year, c.month, c.day);
    ASSERT_FALSE(s.ok()) << c.year << ", " << c.month << ", " << c.day;
    EXPECT_EQ(s.error().number, kIllegalFunctionCall) << c.year << ", " << c.month << ", " << c.day;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // -53688.5 belongs to the day below the first serial, -53689; cutting the fraction off would
  // give -53688 and wrongly accept it. NaN compares false with both limits, so a check that only
  // looks for "too small" or "too large" would let it through.
  for (double serial : {65381.0, -53689.0, -53688.5, 65381.25, 1e300, -1e300,
                        static_cast<double>(INT_MAX), static_cast<double>(INT_MIN), std::nan(""), kInf,
                        -kInf}) {
    EXPECT_EQ(yearOf(serial).error().number, kIllegalFunctionCall) << serial;
    EXPECT_EQ(monthOf(serial).error().number, kIllegalFunctionCall) << serial;
    EXPECT_EQ(dayOf(serial).error().number, kIllegalFunctionCall) << serial;
    EXPECT_EQ(weekdayOf(serial).error().number, kIllegalFunctionCall) << serial;
    EXPECT_EQ(formatDate(serial, "yyyy").error().number, kIllegalFunctionCall) << serial;
  }
}

TEST(Dates, TimeOfDayKeepsTheDate) {
  // A fraction is the time of day: the whole part alone names the day.
  int s = dateFromParts(1996, 7, 4).valueOr(0);
  EXPECT_EQ(dayOf(s + 0.999).valueOr(0), 4);
  EXPECT_EQ(weekdayOf(s + 0.5).valueOr(0), 5);
  EXPECT_EQ(formatDate(s + 0.75, "d mmmm").valueOr("?"), "4 July");
  EXPECT_EQ(yearOf(kLastSerial + 0.999).valueOr(0), 2078);
  // Below serial 0 (before 30 December 1899) the day is still the one below.
  int old = dateFromParts(1800, 3, 1).valueOr(0);
  // 1 March 1800 is serial -36463. Adding 0.5 gives -36462.5, which must round down to -36463;
  // rounding toward zero would give 2 March. Likewise -36463.25 rounds down to 28 February.
  EXPECT_EQ(dayOf(old + 0.5).valueOr(0), 1);
  EXPECT_EQ(monthOf(old - 0.25).valueOr(0), 2);
  EXPECT_EQ(yearOf(kFirstSerial + 0.5).valueOr(0), 1753);
}

struct FormatCase {
  const char* pattern;
  const char* want;
};

// 4 July 1996, a Thursday.
constexpr FormatCase kFormatCases[] = {
    {"MMMM  yyyy", "July  1996"},
    {"MMMM", "July"},
    {"yyyy", "1996"},
    {"DDDD mmmm d, yyyy", "Thursday July 4, 1996"},
    {"MMMM  d yyyy", "July  4 1996"},
    // Case-blind letters.
    {"mmmm  YYYY", "July  1996"},
    {"mMmM", "July"},
    {"YyYy", "1996"},
    {"dddd MMMM D, YYYY", "Thursday July 4, 1996"},
    {"DdDd mMmM d, yYyY", "Thursday July 4, 1996"},
    // The other letter counts, and characters copied as they are.
    {"dd/mm/yy", "04/07/96"},
    {"d.m.yy", "4.7.96"},
    {"ddd, mmm", "Thu, Jul"},
    {"DDD MMM", "Thu Jul"},
    {"", ""},
    {" , ", " , "},
};

TEST(Dates, FormatPatterns) {
  int s = dateFromParts(1996, 7, 4).valueOr(0);
  for (const auto& c : kFormatCases) {
    EXPECT_EQ(formatDate(s, c.pattern).valueOr("?"), c.want) << '"' << c.pattern << '"';
  }
  // One-digit day and month and a year ending in 00 show that the two-letter forms keep their
  // leading zeros.
  EXPECT_EQ(formatDate(dateFromParts(2000, 1, 9).valueOr(0), "dd mm yy").valueOr("?"), "09 01 00");
  EXPECT_EQ(formatDate(kFirstSerial, "DDDD mmmm d, yyyy").valueOr("?"), "Monday January 1, 1753");
  EXPECT_EQ(formatDate(kLastSerial, "DDDD mmmm d, yyyy").valueOr("?"),
            "Saturday December 31, 2078");
  EXPECT_EQ(formatDate(dateFromParts(2000, 2, 29).valueOr(0), "MMMM  yyyy").valueOr("?"),
            "February  2000");
}

TEST(Dates, CurrentDateTimeFromClock) {
  FixedClock clock{local_days{year{2000} / February / 29} + hours{18}};
  // 1 January 2000 is 36526, 59 days later is 29 February at 36585, and 18 of 24 hours add 0.75.
  EXPECT_DOUBLE_EQ(currentDateTime(clock), 36585.75);
  clock.set(local_days{year{1899} / December / 30});
  EXPECT_DOUBLE_EQ(currentDateTime(clock), 0.0);
  clock.set(local_days{year{1899} / December / 29} + hours{6});
  // Six in the morning on 29 December 1899 is -1 + 0.25 = -0.75, which rounds down to day -1.
  // Rounding toward zero would name the 30th.
  EXPECT_EQ(dayOf(currentDateTime(clock)).valueOr(0), 29);
}

TEST(Dates, StandardTypesRoundTrip) {
  // Pins day 0 to a fixed date, since a round trip alone would still pass if both conversions were
  // off by the same amount.
  EXPECT_EQ(toSysDays(0), sys_days{year{1899} / December / 30});
  EXPECT_EQ(fromSysDays(sys_days{year{1753} / January / 1}), kFirstSerial);
  EXPECT_EQ(fromSysDays(toSysDays(kLastSerial)), kLastSerial);
}

}  // namespace
}  // namespace daylo::core
