/*
 * Works out the displayed month's layout and today's date; layOutMonth() must run again after
 * curYear, curMonth or weekStart changes.
 */
#include "core/state.h"

namespace daylo::core {

void CalendarState::layOutMonth() {
  MonthLayout layout = monthLayout(curYear, curMonth, monthLength).valueOr({});
  firstWeekday = weekColumn(layout.firstWeekday, weekStart);
  daysInMonth = layout.days;
}

Today today(const Clock& clock) {
  // One reading serves all three parts, so midnight cannot fall between them.
  double now = currentDateTime(clock);
  auto y = yearOf(now), m = monthOf(now), d = dayOf(now);
  if (!y || !m || !d) return {};
  return {true, *y, *m, *d};
}

}  // namespace daylo::core
