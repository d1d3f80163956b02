#include "program/program.h"

#include <exception>

#include "core/errors.h"
#include "core/startup.h"
#include "month/print_and_shell.h"
#include "platform/disk_file_system.h"

namespace daylo::program {

namespace {

// What an exception says, fit for a terminal.
std::string shownReason(const char* what) {
  std::string s = core::printable(what ? what : "");
  return s.empty() ? "no reason given" : s;
}

}  // namespace

Program::Program(tk::App& app, Platform platform)
    : app_(app), platform_(std::move(platform)), month_(app, state_, platform_.clock) {
  wireHooks();
}

Program::~Program() = default;

void Program::wireHooks() {
  // The month view's commands that open other windows are joined here.
  month_.hooks.showMonthHelp = [this] { helpWindows().showMonthHelp(); };
  month_.hooks.openYearView = [this] { yearView().openYearView(); };
  if (core::Printer* printer = platform_.printer)
    month_.hooks.printMonthView = [this, printer] { month::printMonthView(month_, app_, *printer); };
  if (core::CommandRunner* shell = platform_.commandRunner)
    month_.hooks.shellToSystem = [this, shell] {
      // A stop signal while the shell runs saves at once; the program ends when the
      // shell has ended (the save then has nothing left to write).
      month::shellToSystem(month_, app_, *shell, [this] { (void)terminateSave(); });
    };
  month_.hooks.openNotepad = [this](int cell) { notepad().openNotepad(cell); };
}

help::HelpWindows& Program::helpWindows() {
  if (!help_) help_ = std::make_unique<help::HelpWindows>(app_);
  return *help_;
}

year::YearView& Program::yearView() {
  if (!year_) year_ = std::make_unique<year::YearView>(app_, state_, platform_.clock, month_);
  return *year_;
}

notepad::Notepad& Program::notepad() {
  if (!notepad_) {
    notepad_ = std::make_unique<notepad::Notepad>(app_, state_, month_, platform_.printer);
    notepad_->hooks.showNotepadHelp = [this] { helpWindows().showNotepadHelp(); };
    notepad_->hooks.openFileAccess = [this] { openFileAccess(notepad_->text1()); };
  }
  return *notepad_;
}

files::FileAccess& Program::fileAccess() {
  if (!files_) {
    if (!platform_.fileSystem) {
      disk_ = std::make_unique<platform::DiskFileSystem>();
      platform_.fileSystem = disk_.get();
    }
    files_ = std::make_unique<files::FileAccess>(app_, *platform_.fileSystem);
  }
  return *files_;
}

void Program::openFileAccess(tk::TextBox& notepadText) { fileAccess().open(notepadText); }

void Program::holdNotesLock(core::NotesLock lock) { state_.notes.holdLock(std::move(lock)); }

void Program::startUp() {
  std::function<int()> mouseReset = platform_.mouseReset;
  if (platform_.keyboardOnly) mouseReset = [] { return 0; };
  core::startUp(state_, {platform_.clock, mouseReset, platform_.programPath, platform_.notesFile,
                         platform_.makeNotesDirectory},
                month_);
}

Ending Program::run() {
  Ending ending;
  app_.onTerminate = [&] {
    if (auto line = terminateSave()) ending.message = *line;
  };
  std::string reason;
  try {
    startUp();
    app_.run();
    return ending;
  } catch (const std::exception& e) {
    reason = shownReason(e.what());
  } catch (...) {
    reason = "an unknown exception";
  }
  ending.status = kInternalErrorStatus;
  std::optional<std::string> saveLine;
  try {
    saveLine = terminateSave();
  } catch (...) {
    saveLine = "daylo: the notes could not be saved.\n";
  }
  ending.message = "daylo: stopped by an internal error (" + reason + ")" +
                   (saveLine ? ".\n" + *saveLine : "; the notes were saved.\n");
  return ending;
}

std::optional<std::string> Program::terminateSave() {
  if (notepad_) notepad_->storeBeforeEnding();
  return month_.terminateSave();
}

}  // namespace daylo::program
