#include "notepad/notepad.h"

#include <algorithm>

#include "toolkit/design.h"

namespace daylo::notepad {

using namespace daylo::tk;

Notepad::Notepad(App& app, core::CalendarState& state, core::MonthDisplay& month, core::Printer* printer)
    : app_(app), state_(state), month_(month), printer_(printer), form_(app, "Form2") {
  layOut();
  wireEvents();
}

Notepad::~Notepad() = default;

void Notepad::layOut() {
  form_.borderStyle = BorderStyle::fixedSingle;
  form_.setCaption("Form2");
  form_.adopt(noteText_);
  form_.adopt(onlyThisYearFrame_);
  onlyThisYearFrame_.adopt(onlyThisYearYes_);
  onlyThisYearFrame_.adopt(onlyThisYearNo_);
  form_.adopt(displayFrame_);
  displayFrame_.adopt(displayYes_);
  displayFrame_.adopt(displayNo_);
  for (CommandButton* b : {&clearButton_, &undoButton_, &printButton_, &fileButton_,
                           &helpButton_, &cancelButton_, &okButton_})
    form_.adopt(*b);
  noteText_.scrollBar = true;
  // A text longer than this could never be stored.
  noteText_.maxLength = static_cast<std::size_t>(core::kMaxNoteText);

  // The window's design: positions inside the container (the client area, or the
  // frame for the option buttons), black on grey throughout.
  const DesignRow design[] = {
      {form_, 2, 13, 24, 57, 0},
      {noteText_, 0, 0, 16, 55, 4},
      {onlyThisYearFrame_, 16, 0, 3, 27, 5},
      {onlyThisYearYes_, 0, 1, 1, 9, 6},
      {onlyThisYearNo_, 0, 12, 1, 9, 7},
      {displayFrame_, 16, 28, 3, 27, 8},
      {displayYes_, 0, 0, 1, 9, 9},
      {displayNo_, 0, 11, 1, 9, 10},
      {clearButton_, 19, 1, 3, 7, 1},
      {undoButton_, 19, 8, 3, 7, 2},
      {printButton_, 19, 15, 3, 7, 3},
      {fileButton_, 19, 23, 3, 10, 13},
      {helpButton_, 19, 34, 3, 7, 12},
      {cancelButton_, 19, 41, 3, 8, 0},
      {okButton_, 19, 49, 3, 6, 11},
  };
  applyDesign(design);
  onlyThisYearYes_.setValue(true);
  displayNo_.setValue(true);
}

OptionButton& Notepad::option(int n) {
  OptionButton* all[] = {&onlyThisYearYes_, &onlyThisYearNo_, &displayYes_, &displayNo_};
  return *all[n - 5];
}

CommandButton& Notepad::button(int n) {
  CommandButton* all[] = {&cancelButton_, &clearButton_, &undoButton_, &printButton_,
                          &okButton_, &helpButton_, &fileButton_};
  return *all[n - 1];
}

void Notepad::wireEvents() {
  // A new notepad starts with "Only for current year?" Yes and "Display Note?" Yes.
  form_.onLoad = [this] { displayYes_.setValue(true); };
  cancelButton_.onClick = [this] { cancel(); };
  clearButton_.onClick = [this] { clear(); };
  undoButton_.onClick = [this] { undo(); };
  printButton_.onClick = [this] { printNote(); };
  okButton_.onClick = [this] { ok(); };
  helpButton_.onClick = [this] { if (hooks.showNotepadHelp) hooks.showNotepadHelp(); };
  fileButton_.onClick = [this] { if (hooks.openFileAccess) hooks.openFileAccess(); };
  noteText_.onTooLong = [this] {
    app_.messageBox("The note would be larger than " + std::to_string(core::kMaxNotesFileSize >> 20) +
                    " MiB, more than CAL.DAT can hold. The text is not being inserted.");
  };
  auto keys = [this](int& code, int) { onKey(code); };
  noteText_.onKeyDown = keys;
  for (int n = 1; n <= 7; ++n) button(n).onKeyDown = keys;
}

void Notepad::onKey(int code) {
  if (code == keys::F1) {
    if (hooks.showNotepadHelp) hooks.showNotepadHelp();
  } else if (code == keys::Esc) {
    cancel();
  } else if (code == keys::F7) {
    previousNote();
  } else if (code == keys::F8) {
    nextNote();
  } else if (code == keys::F9) {
    newNote();
  }
}

// --- opening -----------------------------------------------------------------

void Notepad::setOptions(core::NoteView e) {
  char f = e.flag();
  // A damaged or foreign flag leaves them as they are.
  if (f != core::kOnceShown && f != core::kYearlyShown && f != core::kOnceHidden &&
      f != core::kYearlyHidden)
    return;
  displayYes_.setValue(e.shown());
  onlyThisYearYes_.setValue(!e.yearly());
}

void Notepad::openNotepad(int cell, std::optional<int> entry) {
  int day = cell - state_.firstWeekday + 1;
  auto date = core::dateFromParts(state_.curYear, state_.curMonth, day);
  if (!date) return;  // no day there
  form_.load();
  day_ = day;
  date_ = *date;
  dayNotes_ = state_.notes.notesOfDay(date_);
  auto chosen = entry ? std::ranges::find(dayNotes_, *entry) : dayNotes_.end();
  at_ = chosen == dayNotes_.end() ? 0 : static_cast<std::size_t>(chosen - dayNotes_.begin());
  // A day without notes starts as a new note does, whatever the last one had.
  showNote();
  form_.show();
  noteText_.setFocus();
  openedWith_ = noteText_.text();
  openedFlag_ = flag();
}

void Notepad::showNote() {
  std::string caption = core::formatDate(date_, "DDDD mmmm d, yyyy").valueOr("");
  if (at_ < dayNotes_.size()) {
    core::NoteView e = state_.notes.note(dayNotes_[at_]);
    noteText_.setText(std::string(e.text()));
    setOptions(e);
    if (dayNotes_.size() > 1) caption += " - note " + std::to_string(at_ + 1) + " of " + std::to_string(dayNotes_.size());
    if (shownReadOnly()) caption += dayNotes_.size() > 1 ? ", read-only" : " - read-only";
  } else {
    // A new note: for that date only and shown. A day without notes keeps the
    // text left in the notepad.
    if (!dayNotes_.empty()) {
      noteText_.setText("");
      caption += " - new note";
    }
    onlyThisYearYes_.setValue(true);
    displayYes_.setValue(true);
  }
  form_.setCaption(caption);
}

std::optional<int> Notepad::shownEntry() const {
  if (at_ < dayNotes_.size()) return dayNotes_[at_];
  return std::nullopt;
}

bool Notepad::shownReadOnly() const {
  std::optional<int> e = shownEntry();
  core::NotesMirror* mirror = state_.notes.mirror();
  return e && mirror != nullptr && mirror->readOnly(state_.notes, *e);
}

core::Serial Notepad::storeDay() const {
  // Only the note shown changes. A yearly note that stays yearly keeps its own
  // day (the year it was made); any other goes to the open day.
  std::optional<int> e = shownEntry();
  const bool yearly = flag() == core::kYearlyShown || flag() == core::kYearlyHidden;
  if (e && yearly && state_.notes.note(*e).yearly()) return core::keySerial(state_.notes.note(*e).record);
  return date_;
}

bool Notepad::editedSinceShown() const { return noteText_.text() != openedWith_ || flag() != openedFlag_; }

void Notepad::stepTo(std::size_t at) {
  if (!isOpen() || at == at_ || at > dayNotes_.size()) return;
  if (editedSinceShown()) {
    app_.messageBox(kStepRefused);
    return;
  }
  at_ = at;
  showNote();
  noteText_.setFocus();
  openedWith_ = noteText_.text();
  openedFlag_ = flag();
}

void Notepad::previousNote() {
  if (at_ > 0) stepTo(at_ - 1);
}
void Notepad::nextNote() { stepTo(at_ + 1); }
void Notepad::newNote() { stepTo(dayNotes_.size()); }

// --- the buttons ---------------------------------------------------------------

void Notepad::cancel() {
  form_.hide();
  noteText_.setText("");
}

void Notepad::clear() {
  undoText_ = noteText_.text();
  noteText_.setText("");
  noteText_.setFocus();
}

// The caret goes to the end of the text put back, where typing goes on.
void Notepad::undo() {
  noteText_.setText(undoText_);
  noteText_.setSelStart(undoText_.size());
  noteText_.setFocus();
}

char Notepad::flag() const {
  if (onlyThisYearYes_.value()) return displayYes_.value() ? core::kOnceShown : core::kOnceHidden;
  return displayYes_.value() ? core::kYearlyShown : core::kYearlyHidden;
}

void Notepad::ok() {
  if (shownReadOnly() && editedSinceShown()) {
    app_.messageBox(kReadOnlyRefused);
    return;
  }
  undoText_.clear();
  core::StoreOutcome out = state_.notes.storeEntry(shownEntry(), storeDay(), flag(), noteText_.text(), state_.notesPath);
  for (const std::string& m : out.messages) app_.messageBox(m);
  // A store that failed and could not save either, or that would make the notes too
  // large to load, keeps the text: the user can still shorten it or write it to a
  // file.
  if (!out.closeNotepad()) return;
  // Written at once, through the save of quitting (merge, lock, mirror), so that
  // nothing stored is lost to a crash and other readers see it. A save that fails
  // keeps the text as a failed store does; the note stays in the table for the next
  // save.
  if (auto failed = core::quitSave(state_.notes, state_.notesPath)) {
    app_.messageBox(*failed);
    return;
  }
  if (out.clearText()) noteText_.setText("");
  closeAndRedraw(out.redrawGrid());
}

void Notepad::closeAndRedraw(bool redraw) {
  form_.hide();
  if (!redraw) return;
  // The keyboard selection, where it is drawn, stays on the day it was on.
  month_.redrawKeepingSelection();
}

void Notepad::printNote() {
  if (!printer_) return;
  core::Status first = printer_->print(form_.caption());
  if (!first.ok() && first.error().number == core::kDeviceFault) {
    app_.messageBox(kPrinterNotResponding);
    return;
  }
  // Any other error is passed over: printing goes on with the next step.
  (void)printer_->print("");
  (void)printer_->print("");
  (void)printer_->print(noteText_.text());
  (void)printer_->newPage();
  (void)printer_->endDoc();
}

// --- the end of the program ------------------------------------------------------

bool Notepad::storeBeforeEnding() {
  if (!isOpen()) return false;
  const std::string& text = noteText_.text();
  if (text.empty() || text == openedWith_ || shownReadOnly()) return false;
  state_.notes.storeEntry(shownEntry(), storeDay(), flag(), text, state_.notesPath);
  openedWith_ = text;
  return true;
}

}  // namespace daylo::notepad
