#include "program/program.h"

#include <exception>

#include "core/errors.h"
#include "program/startup.h"

namespace daylo::program {

namespace {

// What an exception says, fit for a terminal.
std::string shownReason(const char* what) {
  std::string s = core::printable(what ? what : "");
  return s.empty() ? "no reason given" : s;
}

}  // namespace

// `platform` is already moved from when month_ is built, so the arguments come from platform_.
// This relies on platform_ and state_ being declared before month_.
Program::Program(tk::App& app, Platform platform)
    : app_(app),
      platform_(std::move(platform)),
      month_(app, state_, platform_.clock, {platform_.printer, platform_.commandRunner}) {
  wireHooks();
}

Program::~Program() = default;

void Program::wireHooks() {
  // The month view's commands that open other windows are joined here.
  month_.hooks.showMonthHelp = [this] { helpWindows().showMonthHelp(); };
  month_.hooks.openYearView = [this] { yearView().openYearView(); };
  // A stop signal while the shell runs saves at once; the program ends when the
  // shell has ended (the save then has nothing left to write).
  month_.hooks.saveAtStopSignal = [this] { (void)terminateSave(); };
  month_.hooks.openNotepad = [this](int cell) { notepad().openNotepad(cell); };
  month_.hooks.openSearch = [this] { searchWindow().open(); };
  month_.hooks.findNext = [this] { searchWindow().findNext(); };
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
    if (platform_.fileSystem)
      notepad_->hooks.openFileAccess = [this] { openFileAccess(notepad_->noteText()); };
  }
  return *notepad_;
}

// Dereferences platform_.fileSystem, so it may be called only when that pointer is set; notepad()
// wires its file hook under the same condition.
files::FileAccess& Program::fileAccess() {
  if (!files_) files_ = std::make_unique<files::FileAccess>(app_, *platform_.fileSystem);
  return *files_;
}

search::SearchWindow& Program::searchWindow() {
  if (!search_) {
    search_ = std::make_unique<search::SearchWindow>(app_, state_.notes);
    search_->hooks.openNote = [this](const core::FoundNote& note) { openFoundNote(note); };
  }
  return *search_;
}

void Program::openFoundNote(const core::FoundNote& note) {
  // The notepad opens on the day, on the note found among the day's notes.
  if (int index = month_.showDay(note.day)) notepad().openNotepad(index, note.entry);
}

void Program::openFileAccess(tk::TextBox& notepadText) { fileAccess().open(notepadText); }

void Program::holdNotesLock(core::NotesLock lock) { state_.notes.holdLock(std::move(lock)); }

void Program::startUp() {
  state_.notes.mirrorTo(platform_.notesMirror);
  state_.holidays.choose(platform_.holidays);
  state_.weekStart = platform_.weekStart;
  program::startUp(state_,
                   {platform_.clock, platform_.mouseReset, platform_.programPath, platform_.notesPath,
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
    // The last save failed (the message box said why at Quit): the status says so,
    // and so does a line after the terminal is restored.
    if (state_.notes.saveFailed()) {
      ending.status = 1;
      if (ending.message.empty()) ending.message = state_.notes.saveFailureLine(state_.notesPath);
    }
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

// The notepad's text must reach the store before signalSave writes it, or the file would lack it.
std::optional<std::string> Program::terminateSave() {
  if (notepad_) notepad_->storeBeforeEnding();
  auto line = core::signalSave(state_.notes, state_.notesPath);
  app_.quit();
  return line;
}

}  // namespace daylo::program
