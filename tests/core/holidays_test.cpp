#include "core/holidays.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.h"

namespace daylo::core {
namespace {

// Shows a label with its line breaks visible, for failure messages.
std::string shown(const std::string& label) {
  std::string out = "\"";
  for (char c : label) out += c == '\r' ? std::string("|") : std::string(1, c);
  return out + "\"";
}

std::string where(int year, int month, int day) {
  std::ostringstream s;
  s << day << "/" << month << "/" << year;
  return s.str();
}

Holidays holidaysOf(int year) {
  Holidays h;
  h.setFixed();
  EXPECT_TRUE(h.compute(year).ok()) << year;
  return h;
}

// Calls f(month, day) for every entry of the 12 by 31 table.
template <class F>
void forEachDay(F f) {
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 31; ++d) f(m, d);
  }
}

// ---- An independent model of the rules, built from the date component's weekdays.

struct Placed {
  int month, day;
  std::string label;
};

// Weekday of the first of the month, 1 = Sunday.
int firstWeekday(int year, int month) {
  return weekdayOf(dateFromParts(year, month, 1).value()).value();
}

// Gauss's Easter algorithm with its two Gregorian exceptions: a different road
// to the date than the computus in the code under test.
Placed gaussEaster(int y) {
  int a = y % 19, b = y % 4, c = y % 7;
  int k = y / 100, p = (13 + 8 * k) / 25, q = k / 4;
  int m = (15 - p + k - q) % 30, n = (4 + k - q) % 7;
  int d = (19 * a + m) % 30, e = (2 * b + 4 * c + 6 * d + n) % 7;
  if (d == 29 && e == 6) return {4, 19, "Easter"};
  if (d == 28 && e == 6 && (11 * m + 11) % 30 < 19) return {4, 18, "Easter"};
  if (22 + d + e <= 31) return {3, 22 + d + e, "Easter"};
  return {4, d + e - 9, "Easter"};
}

// The observances of a year in the order they are written, by day-of-month
// formulas on w, the weekday of the first of the month.
std::vector<Placed> modelObservances(int y) {
  auto w = [y](int month) { return firstWeekday(y, month); };
  auto thirdMonday = [](int w1) { return w1 == 1 ? 16 : w1 == 2 ? 15 : 24 - w1; };
  auto firstSunday = [](int w1) { return w1 == 1 ? 1 : 9 - w1; };
  auto secondSunday = [](int w1) { return w1 == 1 ? 8 : 16 - w1; };
  const bool since2007 = y >= 2007;
  std::vector<Placed> v;
  v.push_back({1, thirdMonday(w(1)), "Martin\rLuther\rKing\rDay"});
  v.push_back({2, thirdMonday(w(2)), "President's\rDay"});
  if (since2007) {
    v.push_back({3, secondSunday(w(3)), "Start\rDaylight\rSavings"});
  } else {
    v.push_back({4, firstSunday(w(4)), "Start\rDaylight\rSavings"});
  }
  v.push_back({5, secondSunday(w(5)), "Mother's\rDay"});
  v.push_back({5, 22 - w(5), "Armed\rForces'\rDay"});
  v.push_back({5, w(5) == 7 ? 31 : 31 - w(5), "Memorial\rDay"});
  v.push_back({6, w(6) == 1 ? 15 : 23 - w(6), "Father's\rDay"});
  v.push_back({9, w(9) == 1 ? 2 : w(9) == 2 ? 1 : 10 - w(9), "Labor\rDay"});
  v.push_back({10, w(10) == 1 ? 9 : w(10) == 2 ? 8 : 17 - w(10), "Columbus\rDay"});
  if (since2007) {
    v.push_back({11, firstSunday(w(11)), "Begin\rStandard\rTime"});
  } else {
    int w10 = w(10);
    v.push_back({10, w10 == 6 ? 31 : w10 == 7 ? 30 : 30 - w10, "Begin\rStandard\rTime"});
  }
  v.push_back({11, w(11) == 6 ? 28 : w(11) == 7 ? 27 : 27 - w(11), "Thanks-\rgiving"});
  v.push_back(gaussEaster(y));
  return v;
}

const Placed kFixed[] = {
    {1, 1, "New\rYear's\rDay"},      {1, 6, "Epiphany"},
    {2, 2, "Groundhog\rDay"},        {2, 12, "Lincoln's\rBirthday"},
    {2, 14, "St.\rValentine\rDay"},  {2, 22, "Washing-\rton's\rBirthday"},
    {3, 17, "St.\rPatrick's\rDay"},  {4, 1, "April\rFool's\rDay"},
    {5, 1, "May Day"},               {6, 14, "Flag Day"},
    {7, 4, "Independ-\rence Day"},   {10, 31, "Halloween"},
    {11, 1, "All\rSaint's\rDay"},    {11, 11, "Veterans'\rDay"},
    {12, 7, "Pearl\rHarbor\rDay"},   {12, 25, "Christmas"},
};

struct ModelGrid {
  std::string label[13][32];
  bool computed[13][32] = {};
};

ModelGrid modelGrid(int year) {
  ModelGrid g;
  for (const auto& f : kFixed) g.label[f.month][f.day] = f.label;
  for (const auto& o : modelObservances(year)) {
    g.label[o.month][o.day] = o.label;  // a later one replaces an earlier one
    g.computed[o.month][o.day] = true;
  }
  return g;
}

// Every day of every year, on one object whose years jump back and forth, so that
// nothing of an earlier year may survive into a later one.
TEST(Holidays, EveryYearMatchesTheModel) {
  Holidays h;
  h.setFixed();
  constexpr int kYears = kLastYear - kFirstYear + 1;  // 326
  for (int i = 0; i < kYears; ++i) {
    int year = kFirstYear + (i * 97) % kYears;  // 97 is prime to 326: each year once
    ASSERT_TRUE(h.compute(year).ok()) << year;
    ASSERT_EQ(h.computedYear(), year);
    ModelGrid g = modelGrid(year);
    int wrong = 0;
    forEachDay([&](int m, int d) {
      if (h.label(m, d) == g.label[m][d] && h.isComputed(m, d) == g.computed[m][d]) return;
      ADD_FAILURE() << where(year, m, d) << ": " << shown(h.label(m, d)) << " computed "
                    << h.isComputed(m, d) << ", want " << shown(g.label[m][d]) << " computed "
                    << g.computed[m][d];
      ++wrong;
    });
    ASSERT_EQ(wrong, 0) << year;
  }
}

TEST(Holidays, EasterByComputusEveryYear) {
  Holidays h;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    ASSERT_TRUE(h.compute(year).ok());
    Placed e = gaussEaster(year);
    EXPECT_EQ(h.label(e.month, e.day), "Easter") << where(year, e.month, e.day);
    int count = 0;
    for (int m = 3; m <= 4; ++m) {
      for (int d = 1; d <= 31; ++d) count += h.label(m, d) == "Easter";
    }
    EXPECT_EQ(count, 1) << year;
  }
}

struct EasterCase {
  int year, month, day;
};

// The years the calendar always knew, and dates the computus gives elsewhere.
constexpr EasterCase kEaster[] = {
    {1991, 3, 31}, {1992, 4, 19}, {1993, 4, 11}, {1994, 4, 3},  {1995, 4, 16}, {1996, 4, 7},
    {1997, 3, 30}, {1998, 4, 12}, {1999, 4, 4},  {2000, 4, 23}, {2001, 4, 15},
    {1753, 4, 22}, {2002, 3, 31}, {2008, 3, 23}, {1818, 3, 22}, {1943, 4, 25}, {2038, 4, 25},
    {1981, 4, 19}, {1954, 4, 18}, {2078, 4, 3},
};

TEST(Holidays, EasterTable) {
  for (const auto& c : kEaster) {
    Holidays h = holidaysOf(c.year);
    EXPECT_EQ(h.label(c.month, c.day), "Easter") << where(c.year, c.month, c.day);
    EXPECT_TRUE(h.isComputed(c.month, c.day)) << where(c.year, c.month, c.day);
  }
}

// The observances of 1995, a year without collisions.
TEST(Holidays, Year1995) {
  const Placed want[] = {
      {1, 16, "Martin\rLuther\rKing\rDay"}, {2, 20, "President's\rDay"},
      {4, 2, "Start\rDaylight\rSavings"},   {4, 16, "Easter"},
      {5, 14, "Mother's\rDay"},             {5, 20, "Armed\rForces'\rDay"},
      {5, 29, "Memorial\rDay"},             {6, 18, "Father's\rDay"},
      {9, 4, "Labor\rDay"},                 {10, 9, "Columbus\rDay"},
      {10, 29, "Begin\rStandard\rTime"},    {11, 23, "Thanks-\rgiving"},
  };
  Holidays h = holidaysOf(1995);
  std::set<std::pair<int, int>> days;
  for (const auto& p : want) {
    EXPECT_EQ(h.label(p.month, p.day), p.label) << where(1995, p.month, p.day);
    days.insert({p.month, p.day});
  }
  forEachDay([&](int m, int d) {
    EXPECT_EQ(h.isComputed(m, d), days.count({m, d}) == 1) << where(1995, m, d);
  });
}

struct DayCase {
  int year, month, day;
  const char* label;  // "" for a day without a label
  bool computed;
};

constexpr DayCase kDays[] = {
    {1997, 9, 1, "Labor\rDay", true},
    {1990, 10, 8, "Columbus\rDay", true},
    {2001, 10, 8, "Columbus\rDay", true},
    {1753, 1, 15, "Martin\rLuther\rKing\rDay", true},
    {2078, 11, 24, "Thanks-\rgiving", true},
    // Collisions: the label written later wins.
    {1990, 4, 1, "Start\rDaylight\rSavings", true},  // over April Fool's Day
    {1994, 4, 3, "Easter", true},                    // over Start Daylight Savings
    {1999, 10, 31, "Begin\rStandard\rTime", true},   // over Halloween
    {1956, 4, 1, "Easter", true},                    // over both
    {2018, 4, 1, "Easter", true},                    // over April Fool's Day
    {2009, 11, 1, "Begin\rStandard\rTime", true},    // over All Saint's Day
    {2015, 11, 1, "Begin\rStandard\rTime", true},
    {2020, 11, 1, "Begin\rStandard\rTime", true},
    {2026, 11, 1, "Begin\rStandard\rTime", true},
    {2076, 11, 1, "Begin\rStandard\rTime", true},
    {1804, 4, 1, "Easter", true},
    {2029, 4, 1, "Easter", true},
    {2010, 10, 31, "Halloween", false},  // a Sunday, but no longer the end of summer time
    // Daylight saving time on both sides of 2007.
    {2006, 4, 2, "Start\rDaylight\rSavings", true},
    {2006, 10, 29, "Begin\rStandard\rTime", true},
    {2006, 3, 12, "", false},
    {2006, 11, 5, "", false},
    {2007, 3, 11, "Start\rDaylight\rSavings", true},
    {2007, 11, 4, "Begin\rStandard\rTime", true},
    {2007, 4, 1, "April\rFool's\rDay", false},
    {2007, 10, 28, "", false},
    {2022, 3, 13, "Start\rDaylight\rSavings", true},
    {2022, 11, 6, "Begin\rStandard\rTime", true},
    {2022, 4, 3, "", false},
    {2022, 10, 30, "", false},
    {2078, 3, 13, "Start\rDaylight\rSavings", true},
    {2078, 11, 6, "Begin\rStandard\rTime", true},
    // Fixed labels where no observance falls.
    {1995, 4, 1, "April\rFool's\rDay", false},
    {1995, 10, 31, "Halloween", false},
    {2010, 11, 1, "All\rSaint's\rDay", false},
    {1995, 5, 1, "May Day", false},
    {1995, 7, 4, "Independ-\rence Day", false},
    // Days that do not exist.
    {2000, 2, 30, "", false},
    {2000, 2, 31, "", false},
    {2000, 4, 31, "", false},
    {2000, 11, 31, "", false},
};

TEST(Holidays, Days) {
  for (const auto& c : kDays) {
    Holidays h = holidaysOf(c.year);
    EXPECT_EQ(h.label(c.month, c.day), c.label)
        << where(c.year, c.month, c.day) << ": " << shown(h.label(c.month, c.day));
    EXPECT_EQ(h.isComputed(c.month, c.day), c.computed) << where(c.year, c.month, c.day);
  }
}

// Where a label must not be, anywhere in a stretch of days.
struct AbsentCase {
  int year, fromMonth, toMonth;
  const char* label;
};

constexpr AbsentCase kAbsent[] = {
    {1991, 4, 4, "Easter"},                    // Easter is 31 March
    {1997, 4, 4, "Easter"},                    // Easter is 30 March
    {1994, 1, 12, "Start\rDaylight\rSavings"},  // Easter took its day
    {2022, 10, 10, "Begin\rStandard\rTime"},    // it is in November since 2007
    {2022, 4, 4, "Start\rDaylight\rSavings"},   // it is in March since 2007
    {2006, 3, 3, "Start\rDaylight\rSavings"},
    {2006, 11, 11, "Begin\rStandard\rTime"},
};

TEST(Holidays, Absent) {
  for (const auto& c : kAbsent) {
    Holidays h = holidaysOf(c.year);
    for (int m = c.fromMonth; m <= c.toMonth; ++m) {
      for (int d = 1; d <= 31; ++d) {
        EXPECT_NE(h.label(m, d), c.label) << where(c.year, m, d) << ": " << shown(c.label);
      }
    }
  }
}

TEST(Holidays, FixedLabelsComeBackInOtherYears) {
  Holidays h;
  h.setFixed();
  ASSERT_TRUE(h.compute(1990).ok());  // 1 April under Start Daylight Savings
  EXPECT_EQ(h.label(4, 1), "Start\rDaylight\rSavings");
  ASSERT_TRUE(h.compute(1999).ok());  // 31 October under Begin Standard Time
  EXPECT_EQ(h.label(4, 1), "April\rFool's\rDay");
  EXPECT_FALSE(h.isComputed(4, 1));
  EXPECT_EQ(h.label(10, 31), "Begin\rStandard\rTime");
  ASSERT_TRUE(h.compute(2009).ok());  // 1 November under Begin Standard Time
  EXPECT_EQ(h.label(10, 31), "Halloween");
  EXPECT_EQ(h.label(11, 1), "Begin\rStandard\rTime");
  ASSERT_TRUE(h.compute(1995).ok());
  EXPECT_EQ(h.label(4, 1), "April\rFool's\rDay");
  EXPECT_EQ(h.label(10, 31), "Halloween");
  EXPECT_EQ(h.label(11, 1), "All\rSaint's\rDay");
  EXPECT_FALSE(h.isComputed(4, 1));
  EXPECT_FALSE(h.isComputed(10, 31));
  EXPECT_FALSE(h.isComputed(11, 1));

  // Writing the fixed labels again leaves the year's observances as they are.
  ASSERT_TRUE(h.compute(1990).ok());
  h.setFixed();
  EXPECT_EQ(h.label(4, 1), "Start\rDaylight\rSavings");
  EXPECT_TRUE(h.isComputed(4, 1));
}

TEST(Holidays, FixedOnlyBeforeTheFirstYear) {
  Holidays h;
  EXPECT_EQ(h.computedYear(), 0);
  forEachDay([&](int m, int d) { EXPECT_EQ(h.label(m, d), "") << where(0, m, d); });
  h.setFixed();
  std::set<std::pair<int, int>> fixedDays;
  for (const auto& f : kFixed) fixedDays.insert({f.month, f.day});
  forEachDay([&](int m, int d) {
    EXPECT_EQ(h.label(m, d).empty(), fixedDays.count({m, d}) == 0) << where(0, m, d);
    EXPECT_FALSE(h.isComputed(m, d)) << where(0, m, d);
  });
  for (const auto& f : kFixed) EXPECT_EQ(h.label(f.month, f.day), f.label) << f.month << "/" << f.day;
}

TEST(Holidays, YearOutsideTheRangeChangesNothing) {
  Holidays h = holidaysOf(1990);
  for (int year : {1752, 2079, 0, 95, -1, INT_MIN, INT_MAX}) {
    Status s = h.compute(year);
    ASSERT_FALSE(s.ok()) << year;
    EXPECT_EQ(s.error().number, kIllegalFunctionCall) << year;
    EXPECT_EQ(h.computedYear(), 1990) << year;
    EXPECT_EQ(h.label(4, 1), "Start\rDaylight\rSavings") << year;
    EXPECT_EQ(h.label(1, 15), "Martin\rLuther\rKing\rDay") << year;
  }
}

TEST(Holidays, ArgumentsOutsideTheTable) {
  Holidays h = holidaysOf(1995);
  const std::pair<int, int> outside[] = {{0, 1},  {13, 1},  {1, 0},   {1, 32},      {-1, -1},
                                         {0, 0},  {13, 32}, {12, 32}, {INT_MIN, 1}, {1, INT_MAX}};
  for (auto [m, d] : outside) {
    EXPECT_EQ(h.label(m, d), "") << m << "/" << d;
    EXPECT_FALSE(h.isComputed(m, d)) << m << "/" << d;
  }
}

// Every label any year can show: one to four non-empty lines, none longer than
// "President's", and never a line break at the end.
TEST(Holidays, LabelShape) {
  std::set<std::string> labels;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    Holidays h = holidaysOf(year);
    forEachDay([&](int m, int d) {
      if (!h.label(m, d).empty()) labels.insert(h.label(m, d));
    });
  }
  EXPECT_EQ(labels.size(), 28u);  // 16 fixed and 12 computed
  size_t longest = 0;
  std::string longestLine;
  for (const std::string& label : labels) {
    EXPECT_NE(label.back(), '\r') << shown(label);
    EXPECT_EQ(label.find("\r\r"), std::string::npos) << shown(label);
    EXPECT_NE(label.front(), '\r') << shown(label);
    EXPECT_EQ(label.find('\n'), std::string::npos) << shown(label);
    std::vector<std::string> lines(1);
    for (char c : label) {
      if (c == '\r') lines.emplace_back();
      else lines.back() += c;
    }
    EXPECT_LE(lines.size(), 4u) << shown(label);
    for (const auto& line : lines) {
      if (line.size() > longest) {
        longest = line.size();
        longestLine = line;
      }
    }
  }
  EXPECT_EQ(longestLine, "President's");
  EXPECT_EQ(longest, 11u);
  EXPECT_EQ(holidaysOf(2000).label(1, 17), "Martin\rLuther\rKing\rDay");  // four lines
}

}  // namespace
}  // namespace daylo::core
