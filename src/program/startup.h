// Start-up: fills the program-wide state and lays out the month view, in an order
// where each step has what the earlier ones set. `Window` is the month view (a
// recording stand-in in the tests): what start-up asks of it is the member
// functions called here.
#pragma once

#include <functional>
#include <string>

#include "core/dates.h"
#include "core/startup.h"
#include "core/state.h"

namespace daylo::program {

struct StartupEnv {
  const core::Clock& clock;
  std::function<int()> mouseReset;  // -1 when a mouse is present, 0 when not
  std::string programPath;          // full path of the program file
  std::string notesPath = {};       // the notes file, or "" for CAL.DAT beside the program
  bool makeNotesDirectory = false;  // the first save makes the notes' directory
};

// StartUp. A clock outside the range shows its nearest end, January 1753 or
// December 2078, with no day marked as today.
template <class Window>
void startUp(core::CalendarState& s, const StartupEnv& env, Window& window) {
  core::setUpCalendar(s, env.clock);
  // A blank screen, then whether a mouse answers.
  window.clearScreen();
  s.mousePresent = env.mouseReset && env.mouseReset() != 0;
  core::loadNotes(s, env.programPath, env.notesPath, env.makeNotesDirectory);
  // The month view covers the screen, over a black desktop.
  window.setBlankDesktop();
  window.maximize();
  // The title, the month's first weekday and length, and the weekday header.
  window.printTitle();
  s.layOutMonth();
  window.printWeekdayHeader();
  // The day cells, the year's movable holidays, then the month drawn.
  window.createDayCells();
  s.holidays.compute(s.curYear);
  window.drawMonth();
  // A clock outside the range shows a month without today: the keyboard user then
  // needs the selection that a change of month would give.
  window.placeSelection();
}

}  // namespace daylo::program
