// The whole calendar on one App: the program-wide state, every window, and the
// hooks that join them. main() gives it the real terminal, clock and mouse query;
// tests give it headless ones.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/dates.h"
#include "core/state.h"
#include "month/month_view.h"
#include "toolkit/app.h"

namespace daylo::program {

// What the calendar is given by the machine it runs on, and the command line.
struct Platform {
  const core::Clock& clock;
  std::function<int()> mouseReset;  // the mouse driver's reset: -1 with a mouse, 0 without
  std::string programPath;          // full path of the program file
  std::string notesFile = {};       // the notes file named (absolute), or "" for CAL.DAT
  bool keyboardOnly = false;        // keyboard mode whatever the mouse driver says
};

class Program {
 public:
  Program(tk::App& app, Platform platform);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The lock on the notes taken before the terminal was (core::claimNotes), kept
  // for the whole run.
  void holdNotesLock(core::NotesLock lock);

  // StartUp: the state, the notes, the month view drawn. Then app.run().
  void startUp();

  // The save when the terminal goes away or a stop signal came: no message box;
  // the line for standard error when the save failed.
  std::optional<std::string> terminateSave();

  core::CalendarState& state() { return state_; }
  month::MonthView& monthView() { return month_; }

 private:
  void wireHooks();

  tk::App& app_;
  Platform platform_;
  core::CalendarState state_;
  month::MonthView month_;
};

}  // namespace daylo::program
