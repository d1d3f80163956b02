// The date component: date serials (whole days since 30 December 1899, day 0),
// the calendar's range 1 January 1753 - 31 December 2078, and date formats.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/errors.h"

namespace daylo::core {

using Serial = int;  // a whole date serial

inline constexpr Serial kFirstSerial = -53688;  // 1 January 1753
inline constexpr Serial kLastSerial = 65380;    // 31 December 2078
inline constexpr int kFirstYear = 1753;
inline constexpr int kLastYear = 2078;

// The local date and time of a moment given in seconds since 1970. Whole seconds,
// never nanoseconds, whose 64 bits end in 1677 and 2262: every clock, however far
// out, gives its own year (one beyond what the calendar types hold gives the year
// 1 or 9999), so a clock outside the calendar's range shows its nearest end.
std::chrono::local_seconds localTimeOf(std::time_t t);

inline bool inRange(Serial s) { return s >= kFirstSerial && s <= kLastSerial; }

// Serial of the clock's local date and time; the fraction is the time of day.
// Not range-checked: the caller decides what a clock outside the range means.
double currentDateTime(const Clock& clock);

// A year 0-99 means 1900-1999; months outside 1-12 carry into the year; days
// count from the first of the month (day 0 is the last day of the month before).
// Error 5 when the result lies outside the range.
Result<Serial> dateFromParts(int year, int month, int day);

// Error 5 outside the range. A serial with a fraction is taken by its whole part
// (floor), as the time of day never changes the date.
Result<int> yearOf(double serial);
Result<int> monthOf(double serial);
Result<int> dayOf(double serial);
Result<int> weekdayOf(double serial);  // 1 = Sunday ... 7 = Saturday

// Pattern letters are case-blind: d dd ddd dddd, m mm mmm mmmm, yy yyyy; other
// characters are copied. Error 5 outside the range.
Result<std::string> formatDate(double serial, std::string_view pattern);

// Conversions to and from the standard calendar types (not range-checked).
std::chrono::sys_days toSysDays(Serial s);
Serial fromSysDays(std::chrono::sys_days d);

}  // namespace daylo::core
