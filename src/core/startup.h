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
};

// The directory part of a program path: the text before its last "/", looked for
// from the second character on ("/daylo" and "daylo" give "").
std::string programDirOf(const std::string& programPath);

// The running program file (/proc/self/exe), or "" when it cannot be read.
std::string currentProgramPath();

// The notes file: `notesFile` when one was named, else CAL.DAT beside the program.
std::string notesPathOf(const std::string& programPath, const std::string& notesFile);

// StartUp. A clock outside the range shows its nearest end, January 1753 or
// December 2078, with no day marked as today.
void startUp(CalendarState& state, const StartupEnv& env, MainWindow& window);

}  // namespace daylo::core
