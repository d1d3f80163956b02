/*
 * Checks monthLayout, which gives a month's first weekday and its number of days, and halfToEven,
 * which halves an integer. The layouts are compared with a Python script's output over the whole
 * range, then with hand-picked leap years, a changed length table and months outside the range.
 */
#include "core/month_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "reference.h"

namespace daylo::core {
namespace {

// Every month of the range against Python's calendar.monthrange.
TEST(MonthLayout, EveryMonthOfTheRangeMatchesPythonsCalendar) {
  std::istringstream in(test::runReference("calendar_reference.py", "layouts"));
  int year, month, weekday, days, count = 0;
  while (in >> year >> month >> weekday >> days) {
    auto got = monthLayout(year, month);
    ASSERT_TRUE(got.ok()) << year << "-" << month;
    EXPECT_EQ(*got, (MonthLayout{weekday, days})) << year << "-" << month;
    ++count;
  }
  // 1753 through 2078 is 326 years, 3912 months. With no output the loop compares nothing, so only
  // this count makes the test fail.
  EXPECT_EQ(count, 326 * 12) << "the reference did not run (python3?)";
}

TEST(MonthLayout, LengthsComeFromTheTableAndFebruaryGetsItsLeapDay) {
  EXPECT_EQ(kMonthLength[2], 28);
  // A copy, so kMonthLength stays intact for the other calls; the month number is the index, with
  // April at 4.
  MonthLengths odd = kMonthLength;
  odd[4] = 31;
  odd[2] = 30;  // February's length is the leap rule's, whatever the table says
  EXPECT_EQ(monthLayout(1995, 4, odd)->days, 31);
  struct Case {
    int year, days;
  };
  // 1800 and 1900 divide by 100 but not by 400, so they get 28; 2000 divides by 400 and gets 29.
  for (auto [y, want] : {Case{1900, 28}, {1995, 28}, {1996, 29}, {2000, 29}, {1800, 28}, {2076, 29}}) {
    EXPECT_EQ(monthLayout(y, 2)->days, want) << y;
    EXPECT_EQ(monthLayout(y, 2, odd)->days, want) << y;
  }
}

TEST(MonthLayout, OutsideTheRangeIsError5) {
  struct Case {
    int year, month;
  };
  // The first two are the months just outside either end; year 99 is not read as 1999.
  for (auto [y, m] : {Case{1752, 12}, {2079, 1}, {2000, 0}, {2000, 13}, {-1, 1}, {99, 1}}) {
    auto got = monthLayout(y, m);
    ASSERT_FALSE(got.ok()) << y << "-" << m;
    EXPECT_EQ(got.error().number, kIllegalFunctionCall);
  }
  EXPECT_EQ(*monthLayout(1753, 1), (MonthLayout{2, 31}));   // a Monday
  EXPECT_EQ(*monthLayout(2078, 12), (MonthLayout{5, 31}));  // a Thursday
}

// Negative ties also go to the even neighbour: -1 is -0.5 and gives 0, -3 is -1.5 and gives -2,
// where plain integer division would give -1.
TEST(MonthLayout, HalfToEven) {
  struct Case {
    int n, half;
  };
  // 6.5 gives 6 and 7.5 gives 8; the month names' blanks over 19 columns:
  // 19 - 8 ("February") gives 6, 19 - 4 ("June") 8, 19 - 6 ("August") 6.
  for (auto [n, want] : {Case{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 2}, {7, 4}, {11, 6}, {13, 6},
                         {15, 8}, {72, 36}, {14, 7}, {-1, 0}, {-2, -1}, {-3, -2}, {-5, -2}})
    EXPECT_EQ(halfToEven(n), want) << n;
}

}  // namespace
}  // namespace daylo::core
