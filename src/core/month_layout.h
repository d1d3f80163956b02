// Where a month's days fall in a calendar that starts its weeks on Sunday, and the
// rounding that centres the texts above such calendars. The month view, start-up
// and the year view all lay out months with these.
#pragma once

#include <array>

#include "core/errors.h"

namespace daylo::core {

// Days of each month, index 1-12. February stays 28: the leap day is added by
// monthLayout.
using MonthLengths = std::array<int, 13>;
inline constexpr MonthLengths kMonthLength{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// True for leap years of the Gregorian calendar.
constexpr bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct MonthLayout {
  int firstWeekday = 1;  // weekday of day 1: 1 = Sunday ... 7 = Saturday
  int days = 31;         // 28-31, February's leap day included
  bool operator==(const MonthLayout&) const = default;
};

// Month 1-12 of a year 1753-2078, its length taken from `lengths`. Error 5 for a
// month or year outside those ranges.
Result<MonthLayout> monthLayout(int year, int month, const MonthLengths& lengths = kMonthLength);

// The first day of the week: 1 = Sunday, 2 = Monday.
inline constexpr int kSundayFirst = 1;
inline constexpr int kMondayFirst = 2;

// The column (1-7) of a weekday (1 = Sunday ... 7 = Saturday) in weeks that start
// on `weekStart`: with Sunday first the weekday itself.
constexpr int weekColumn(int weekday, int weekStart) { return (weekday - weekStart + 7) % 7 + 1; }

// n / 2 rounded to the nearest whole number, a half going to the even one
// (7 gives 4, 5 gives 2, -3 gives -2): what centres a text of length L over W
// columns is halfToEven(W - L) blanks.
constexpr int halfToEven(int n) {
  int down = n >= 0 ? n / 2 : -((1 - n) / 2);  // floor(n / 2)
  if (n % 2 == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}

}  // namespace daylo::core
