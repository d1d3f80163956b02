/*
 * Gets a month's first weekday from the serial of its day 1.
 */
#include "core/month_layout.h"

#include "core/dates.h"

namespace daylo::core {

Result<MonthLayout> monthLayout(int year, int month, const MonthLengths& lengths) {
  if (month < 1 || month > 12 || year < kFirstYear || year > kLastYear)
    return Error{kIllegalFunctionCall};
  auto first = dateFromParts(year, month, 1);
  if (!first) return first.error();
  auto weekday = weekdayOf(*first);
  if (!weekday) return weekday.error();
  int days = lengths[static_cast<size_t>(month)];
  // February ignores the length given in `lengths`: 2000 has 29 days, 1900 has 28.
  if (month == 2) days = isLeapYear(year) ? 29 : 28;
  return MonthLayout{*weekday, days};
}

}  // namespace daylo::core
