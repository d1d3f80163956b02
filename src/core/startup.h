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

// Where a copy keeps its notes when no file is named; fixed when it is built. A copy
// built from source keeps CAL.DAT beside the program; a packaged one, whose program
// lies where its users may not write, keeps each user's own under the user's data
// directory ($XDG_DATA_HOME/daylo/CAL.DAT).
enum class NotesPlace { BesideProgram, DataHome };

// What the data directory is found from: XDG_DATA_HOME and the home directory as
// the environment and the user database give them ("" where there is none).
struct UserDirs {
  std::string dataHome;  // XDG_DATA_HOME as set
  std::string home;      // HOME when absolute, else the user's home in the passwd file
};
UserDirs currentUserDirs();

// The notes file of this copy and whether its directory is made at the first save
// (the data directory's daylo/ is, a named file's or the program's directory never).
struct NotesLocation {
  std::string path;  // "" when there is no place: no data directory can be found
  bool makeDirectory = false;
};
// `notesFile` when one was named; else CAL.DAT beside the program, or
// $XDG_DATA_HOME/daylo/CAL.DAT with ~/.local/share for XDG_DATA_HOME when that is
// unset, empty or not absolute.
NotesLocation notesLocation(NotesPlace place, const std::string& programPath,
                            const std::string& notesFile, const UserDirs& dirs);

// Start-up's first steps: the tables, today, the fixed holidays and the month on
// display (today's; a clock outside the range shows its nearest end, January 1753
// or December 2078, with no day marked as today).
void setUpCalendar(CalendarState& state, const Clock& clock);

// Start-up's notes: the program directory, and the notes of `notesPath` loaded
// (of CAL.DAT beside the program when it is ""); `makeDirectory`: the first save
// makes the notes' directory.
void loadNotes(CalendarState& state, const std::string& programPath, const std::string& notesPath,
               bool makeDirectory);

}  // namespace daylo::core
