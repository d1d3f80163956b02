#include "program/program.h"

#include <exception>

#include "core/errors.h"
#include "core/startup.h"
#include "month/print_and_shell.h"

namespace daylo::program {

namespace {

// What an exception says, fit for a terminal.
std::string shownReason(const char* what) {
  std::string s = core::printable(what ? what : "");
  return s.empty() ? "no reason given" : s;
}

}  // namespace

Program::Program(tk::App& app, Platform platform)
    : app_(app), platform_(std::move(platform)), month_(app, state_, platform_.clock),
      help_(app), year_(app, state_, platform_.clock, month_),
      notepad_(app, state_, month_, platform_.printer),
      files_(app, platform_.fileSystem ? *platform_.fileSystem : disk_) {
  wireHooks();
}

void Program::wireHooks() {
  // The month view's commands that open other windows are joined here.
  month_.hooks.showMonthHelp = [this] { help_.showMonthHelp(); };
  month_.hooks.openYearView = [this] { year_.openYearView(); };
  if (tk::Printer* printer = platform_.printer)
    month_.hooks.printMonthView = [this, printer] { month::printMonthView(month_, app_, *printer); };
  if (core::CommandRunner* shell = platform_.commandRunner)
    month_.hooks.shellToSystem = [this, shell] { month::shellToSystem(month_, app_, *shell); };
  month_.hooks.openNotepad = [this](int cell) { notepad_.openNotepad(cell); };
  notepad_.hooks.showNotepadHelp = [this] { help_.showNotepadHelp(); };
  notepad_.hooks.openFileAccess = [this] { openFileAccess(notepad_.text1()); };
}

void Program::openFileAccess(tk::TextBox& notepadText) { files_.open(notepadText); }

void Program::holdNotesLock(core::NotesLock lock) { state_.notes.holdLock(std::move(lock)); }

void Program::startUp() {
  std::function<int()> mouseReset = platform_.mouseReset;
  if (platform_.keyboardOnly) mouseReset = [] { return 0; };
  core::startUp(state_, {platform_.clock, mouseReset, platform_.programPath, platform_.notesFile},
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
  notepad_.storeBeforeEnding();
  return month_.terminateSave();
}

}  // namespace daylo::program
