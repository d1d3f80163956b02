#include "notepad/notepad.h"

#include "toolkit/design.h"

namespace daylo::notepad {

using namespace daylo::tk;

Notepad::Notepad(App& app, core::CalendarState& state, core::MonthDisplay& month, core::Printer* printer)
    : app_(app), state_(state), month_(month), printer_(printer), form2_(app, "Form2") {
  layOut();
  wireEvents();
}

Notepad::~Notepad() = default;

void Notepad::layOut() {
  form2_.borderStyle = 3;
  form2_.setCaption("Form2");
  form2_.adopt(text1_);
  form2_.adopt(frame1_);
  frame1_.adopt(option5_);
  frame1_.adopt(option6_);
  form2_.adopt(frame2_);
  frame2_.adopt(option7_);
  frame2_.adopt(option8_);
  for (CommandButton* b : {&command2_, &command3_, &command4_, &command7_, &command6_,
                           &command1_, &command5_})
    form2_.adopt(*b);
  text1_.scrollBar = true;
  // A text longer than this could never be stored.
  text1_.maxLength = static_cast<std::size_t>(core::kMaxNoteText);

  // The window's design: positions inside the container (the client area, or the
  // frame for the option buttons), black on grey throughout.
  const DesignRow design[] = {
      {form2_, 2, 13, 24, 57, 0},
      {text1_, 0, 0, 16, 55, 4},
      {frame1_, 16, 0, 3, 27, 5},
      {option5_, 0, 1, 1, 9, 6},
      {option6_, 0, 12, 1, 9, 7},
      {frame2_, 16, 28, 3, 27, 8},
      {option7_, 0, 0, 1, 9, 9},
      {option8_, 0, 11, 1, 9, 10},
      {command2_, 19, 1, 3, 7, 1},
      {command3_, 19, 8, 3, 7, 2},
      {command4_, 19, 15, 3, 7, 3},
      {command7_, 19, 23, 3, 10, 13},
      {command6_, 19, 34, 3, 7, 12},
      {command1_, 19, 41, 3, 8, 0},
      {command5_, 19, 49, 3, 6, 11},
  };
  applyDesign(design);
  option5_.setValue(true);
  option8_.setValue(true);
}

OptionButton& Notepad::option(int n) {
  OptionButton* all[] = {&option5_, &option6_, &option7_, &option8_};
  return *all[n - 5];
}

CommandButton& Notepad::button(int n) {
  CommandButton* all[] = {&command1_, &command2_, &command3_, &command4_,
                          &command5_, &command6_, &command7_};
  return *all[n - 1];
}

void Notepad::wireEvents() {
  // A new notepad starts with "Only for current year?" Yes and "Display Note?" Yes.
  form2_.onLoad = [this] { option7_.setValue(true); };
  command1_.onClick = [this] { cancel(); };
  command2_.onClick = [this] { clear(); };
  command3_.onClick = [this] { undo(); };
  command4_.onClick = [this] { printNote(); };
  command5_.onClick = [this] { ok(); };
  command6_.onClick = [this] { if (hooks.showNotepadHelp) hooks.showNotepadHelp(); };
  command7_.onClick = [this] { if (hooks.openFileAccess) hooks.openFileAccess(); };
  text1_.onTooLong = [this] {
    app_.messageBox("The note would be larger than " + std::to_string(core::kMaxNotesFileSize >> 20) +
                    " MiB, more than CAL.DAT can hold. The text is not being inserted.");
  };
  auto keys = [this](int& code, int) { onKey(code); };
  text1_.onKeyDown = keys;
  for (int n = 1; n <= 7; ++n) button(n).onKeyDown = keys;
}

void Notepad::onKey(int code) {
  if (code == keys::F1) {
    if (hooks.showNotepadHelp) hooks.showNotepadHelp();
  } else if (code == keys::Esc) {
    cancel();
  }
}

// --- opening -----------------------------------------------------------------

void Notepad::setOptions(core::NoteView e) {
  char f = e.flag();
  // A damaged or foreign flag leaves them as they are.
  if (f != core::kOnceShown && f != core::kYearlyShown && f != core::kOnceHidden &&
      f != core::kYearlyHidden)
    return;
  option7_.setValue(e.shown());
  option5_.setValue(!e.yearly());
}

void Notepad::openNotepad(int cell) {
  int day = cell - state_.firstWeekday + 1;
  auto date = core::dateFromParts(state_.curYear, state_.curMonth, day);
  if (!date) return;  // no day there
  form2_.load();
  day_ = day;
  date_ = *date;

  // The yearly notes of the month and day, whatever their year: the last one wins,
  // also over the day's own note.
  std::optional<int> shown = state_.notes.lastYearly(state_.curMonth, day_);
  if (!shown) shown = state_.notes.find(date_);
  if (shown) {
    core::NoteView e = state_.notes.note(*shown);
    text1_.setText(std::string(e.text()));
    setOptions(e);
  }

  form2_.setCaption(core::formatDate(date_, "DDDD mmmm d, yyyy").valueOr(""));
  form2_.show();
  text1_.setFocus();
  openedWith_ = text1_.text();
}

// --- the buttons ---------------------------------------------------------------

void Notepad::cancel() {
  form2_.hide();
  text1_.setText("");
}

void Notepad::clear() {
  undoText_ = text1_.text();
  text1_.setText("");
  text1_.setFocus();
}

// The caret goes to the end of the text put back, where typing goes on.
void Notepad::undo() {
  text1_.setText(undoText_);
  text1_.setSelStart(undoText_.size());
  text1_.setFocus();
}

char Notepad::flag() const {
  if (option5_.value()) return option7_.value() ? core::kOnceShown : core::kOnceHidden;
  return option7_.value() ? core::kYearlyShown : core::kYearlyHidden;
}

void Notepad::ok() {
  undoText_.clear();
  core::StoreOutcome out = state_.notes.store(date_, flag(), text1_.text(), state_.notesPath);
  for (const std::string& m : out.messages) app_.messageBox(m);
  // A store that failed and could not save either, or that would make the notes too
  // large to load, keeps the text: the user can still shorten it or write it to a
  // file.
  if (!out.closeNotepad()) return;
  if (out.clearText()) text1_.setText("");
  closeAndRedraw(out.redrawGrid());
}

void Notepad::closeAndRedraw(bool redraw) {
  form2_.hide();
  if (!redraw) return;
  // Without a mouse the white selection stays on the day it was on.
  if (state_.mousePresent) month_.drawMonth();
  else month_.redrawKeepingSelection();
}

void Notepad::printNote() {
  if (!printer_) return;
  core::Status first = printer_->print(form2_.caption());
  if (!first && first.error().number == core::kDeviceFault) {
    app_.messageBox(kPrinterNotResponding);
    return;
  }
  // Any other error is passed over: printing goes on with the next step.
  (void)printer_->print("");
  (void)printer_->print("");
  (void)printer_->print(text1_.text());
  (void)printer_->newPage();
  (void)printer_->endDoc();
}

// --- the end of the program ------------------------------------------------------

bool Notepad::storeBeforeEnding() {
  if (!isOpen()) return false;
  const std::string& text = text1_.text();
  if (text.empty() || text == openedWith_) return false;
  state_.notes.store(date_, flag(), text, state_.notesPath);
  openedWith_ = text;
  return true;
}

}  // namespace daylo::notepad
