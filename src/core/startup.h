// Start-up: fills the program-wide state and lays out the month view, in an order
// where each step has what the earlier ones set.
#pragma once

#include <functional>
#include <string>

#include "core/dates.h"
#include "core/state.h"

namespace daylo::core {

// What start-up asks of the main window (the month view).
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void clearScreen() = 0;
  virtual void setBlankDesktop() = 0;  // fill character blank, background black
  virtual void maximize() = 0;
  virtual void printTitle() = 0;
  virtual void printWeekdayHeader() = 0;
  virtual void createDayCells() = 0;
  virtual void drawMonth() = 0;
  // Puts the keyboard selection on the grid when today's month is not the one drawn.
  virtual void placeSelection() = 0;
};

struct StartupEnv {
  const Clock& clock;
  std::function<int()> mouseReset;   // -1 when a mouse is present, 0 when not
  std::string programPath;           // full path of the program file
  std::string notesFile = {};        // the notes file named on the command line, or ""
  bool makeNotesDirectory = false;   // the first save makes the notes' directory
};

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

// StartUp. A clock outside the range shows its nearest end, January 1753 or
// December 2078, with no day marked as today.
void startUp(CalendarState& state, const StartupEnv& env, MainWindow& window);

}  // namespace daylo::core
