// The program-wide state that the windows share, handed to each of them.
#pragma once

#include <array>
#include <string>

#include "core/dates.h"
#include "core/holidays.h"
#include "core/month_layout.h"
#include "core/notes.h"

namespace daylo::core {

struct CalendarState {
  int curMonth = 1;        // 1-12, the month on display
  int curYear = 2000;      // 1753-2078
  int todayDay = 0;        // day of the month of today; 0 when the clock is outside the range
  // The column of day 1 of the month on display, 1-7, which is also the index of
  // its cell: its weekday (1 = Sunday) in weeks that start on Sunday.
  int firstWeekday = 1;
  int weekStart = kSundayFirst;  // the first day of the week: kSundayFirst or kMondayFirst
  int daysInMonth = 31;    // of the month on display
  MonthLengths monthLength{};  // index 1-12; February stays 28
  std::string programDir;  // directory of the program file, no trailing "/"; may be empty
  // The notes file: CAL.DAT in programDir, or the file named on the command line.
  // Loaded, saved and locked through this one path.
  std::string notesPath;
  bool mousePresent = false;
  Holidays holidays;
  NoteStore notes;

  // firstWeekday and daysInMonth of the month on display (its leap day included).
  void layOutMonth();
};

// Today's date when the clock shows a day inside the calendar's range.
struct Today {
  bool known = false;  // false when the clock is outside 1753-2078
  int year = 0, month = 0, day = 0;

  // Whether today falls in that month of that year.
  bool inMonth(int y, int m) const { return known && year == y && month == m; }
  bool operator==(const Today&) const = default;
};
Today today(const Clock& clock);

}  // namespace daylo::core
