// What start-up does to the program-wide state, and where the program's files are.
// The order of the steps, and the month view's between them, is program/'s.
#pragma once

#include <string>

#include "core/dates.h"
#include "core/state.h"

namespace daylo::core {

// The directory part of a program path: the text before its last "/", looked for
// from the second character on ("/daylo" and "daylo" give "").
std::string programDirOf(const std::string& programPath);

// The running program file (/proc/self/exe), or "" when it cannot be read.
std::string currentProgramPath();

// The notes file: `notesFile` when one was named, else CAL.DAT beside the program.
std::string notesPathOf(const std::string& programPath, const std::string& notesFile);

// Start-up's first steps: the tables, today, the fixed holidays and the month on
// display (today's; a clock outside the range shows its nearest end, January 1753
// or December 2078, with no day marked as today).
void setUpCalendar(CalendarState& state, const Clock& clock);

// Start-up's notes: the program directory, and the notes of `notesPath` loaded
// (of CAL.DAT beside the program when it is "").
void loadNotes(CalendarState& state, const std::string& programPath, const std::string& notesPath);

}  // namespace daylo::core
