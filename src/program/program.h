// The whole calendar on one App: the program-wide state, every window, and the
// hooks that join them. main() gives it the real terminal, clock and mouse query;
// tests give it headless ones.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/command_runner.h"
#include "core/dates.h"
#include "core/file_system.h"
#include "core/printer.h"
#include "core/state.h"
#include "files/file_access.h"
#include "help/help_windows.h"
#include "month/month_view.h"
#include "notepad/notepad.h"
#include "search/search_window.h"
#include "toolkit/app.h"
#include "year/year_view.h"

namespace daylo::program {

// What the calendar is given by the machine it runs on, and the command line.
struct Platform {
  const core::Clock& clock;
  // The mouse driver's reset: -1 with a mouse, 0 without. It alone decides the
  // mouse mode; --keyboard reaches it through the terminal, which then reports no
  // mouse.
  std::function<int()> mouseReset;
  std::string programPath;          // full path of the program file
  // The notes file as main() claimed it (core::notesLocation), so that the file
  // locked is the file read and written; "" for CAL.DAT beside the program.
  std::string notesPath = {};
  // The printer and the command interpreter; "&Print" and "&Shell" do nothing
  // without them.
  core::Printer* printer = nullptr;
  core::CommandRunner* commandRunner = nullptr;
  // The files the notepad's file window reads and writes; its "&File" does nothing
  // without them.
  const core::FileSystem* fileSystem = nullptr;
  // The first save makes the notes' directory (0700): the user's data directory.
  bool makeNotesDirectory = false;
  // A copy of the notes kept in step at start-up and at every save (a vdir), or none.
  core::NotesMirror* notesMirror = nullptr;
  // The holidays shown and the first day of the week (the command line's, the
  // settings file's or the locale's choice).
  core::HolidayChoice holidays = {};
  int weekStart = core::kSundayFirst;
};

// How the program ended: its exit status and what it has to say on standard error
// (after the terminal is restored).
struct Ending {
  int status = 0;
  std::string message;
};

// The exit status after an internal error (EX_SOFTWARE).
inline constexpr int kInternalErrorStatus = 70;

class Program {
 public:
  Program(tk::App& app, Platform platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The lock on the notes taken before the terminal was (core::claimNotes), kept
  // for the whole run.
  void holdNotesLock(core::NotesLock lock);

  // StartUp: the state, the notes, the month view drawn.
  void startUp();

  // StartUp, then the event loop until the program ends. A Terminate event (the
  // terminal went away, a stop signal) saves the notes as Quit does, without a
  // message box. An exception that escapes a handler is the last line of defence:
  // the notes are saved the same way and the ending names the error, with a
  // non-zero status. The caller restores the terminal before it prints the message.
  Ending run();

  // The save when the terminal goes away or a stop signal came: no message box;
  // the line for standard error when the save failed. A note being typed in the
  // open notepad is stored first, as its OK would store it, when it was edited
  // since the notepad opened and is not empty.
  std::optional<std::string> terminateSave();

  core::CalendarState& state() { return state_; }
  month::MonthView& monthView() { return month_; }
  // The windows not shown at start-up are built the first time they are wanted,
  // so that a start costs the month view alone.
  help::HelpWindows& helpWindows();
  year::YearView& yearView();
  notepad::Notepad& notepad();
  files::FileAccess& fileAccess();  // only when the platform has a file system
  search::SearchWindow& searchWindow();

  // A note the search found: its month shown, the day selected without a mouse, and
  // the note open in the notepad.
  void openFoundNote(const core::FoundNote& note);

  // The notepad's "&File": Form7 over the notepad, on the notepad's text.
  void openFileAccess(tk::TextBox& notepadText);

 private:
  void wireHooks();

  tk::App& app_;
  Platform platform_;
  core::CalendarState state_;
  month::MonthView month_;
  std::unique_ptr<help::HelpWindows> help_;
  std::unique_ptr<year::YearView> year_;
  std::unique_ptr<notepad::Notepad> notepad_;
  std::unique_ptr<files::FileAccess> files_;
  std::unique_ptr<search::SearchWindow> search_;
};

}  // namespace daylo::program
