// Form2, the day notepad: the note of one day in a multi-line text box, the two
// option frames that make its flag, and the buttons that clear, restore, print,
// store or drop it. It opens over the month view, modeless, and redraws the month
// only through core::MonthDisplay; help and the file window are reached through
// its hooks.
#pragma once

#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "core/dates.h"
#include "core/month_display.h"
#include "core/notes.h"
#include "core/printer.h"
#include "core/state.h"
#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/form.h"
#include "toolkit/frame.h"
#include "toolkit/option_button.h"
#include "toolkit/text_box.h"

namespace daylo::notepad {

using core::kPrinterNotResponding;

inline constexpr std::string_view kStepRefused =
    "This note has changes that are not stored. Press OK to store them, or Cancel to drop them, first.";
inline constexpr std::string_view kReadOnlyRefused =
    "This note is an item of another calendar program that DAYLO cannot write back (a timed, repeating or "
    "multi-day event, or a to-do). Change it in that program; here it stays as it is.";

class Notepad {
 public:
  // What the buttons hand over to other windows. Empty ones do nothing.
  struct Hooks {
    std::function<void()> showNotepadHelp;  // "&Help" and F1
    std::function<void()> openFileAccess;   // "&File": the file window over Form2
  };

  // `printer` may be null: then "&Print" does nothing.
  Notepad(tk::App& app, core::CalendarState& state, core::MonthDisplay& month,
          core::Printer* printer);
  ~Notepad();
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;

  Hooks hooks;

  // OpenNotepad for the day in grid cell `cell` of the month on display (day =
  // cell - FirstWeekday + 1; an index past 35 is the later day of a shared cell):
  // the first of the day's notes (its own notes, then the yearly ones of its month
  // and day, as notesOfDay orders them), the long date as caption with "note 1 of
  // 3" beside it when there are notes, Form2 shown with the focus in the note text.
  // With `entry`, that one of the day's notes is shown instead of the first (the
  // first when it is not one of them).
  void openNotepad(int cell, std::optional<int> entry = std::nullopt);

  // The day's notes one at a time (F7, F8, F9): the one before, the one after
  // (past the last: a new note), a new note. Refused with a message while the
  // note shown has changes that OK has not stored.
  void previousNote();
  void nextNote();
  void newNote();
  // Which of the day's notes is shown: 0-based, noteCount() for a new note.
  std::size_t shownNote() const { return at_; }
  std::size_t noteCount() const { return dayNotes_.size(); }

  void cancel();     // hidden, the text dropped
  void clear();      // the text kept for Undo, then emptied
  void undo();       // the text cleared last back
  void printNote();
  void ok();         // the note stored, replaced or deleted

  // Whether Form2 is open (shown, even behind other windows).
  bool isOpen() const { return form_.visible(); }
  // When the program is made to end (the terminal went away, a stop signal): the
  // open notepad's text is stored as OK would store it, if it was edited since the
  // notepad opened and is not empty; never a deletion, no message. True when it
  // stored something.
  bool storeBeforeEnding();

  tk::Form& form() { return form_; }
  tk::TextBox& noteText() { return noteText_; }
  // The controls by the number in their names: frame 1 "Only for current year?",
  // 2 "Display Note?"; options 5 and 6 its Yes and No, 7 and 8 the other's;
  // buttons 1 Cancel, 2 Clear, 3 Undo, 4 Print, 5 OK, 6 Help, 7 File.
  tk::Frame& frame(int n) { return n == 1 ? onlyThisYearFrame_ : displayFrame_; }
  tk::OptionButton& option(int n);
  tk::CommandButton& button(int n);

  core::Serial notepadDate() const { return date_; }
  int notepadDay() const { return day_; }
  const std::string& undoText() const { return undoText_; }
  // The flag the options stand for ("*", "@", " " or "^").
  char flag() const;

 private:
  void layOut();
  void wireEvents();
  void setOptions(core::NoteView e);  // the options of the note's flag
  void onKey(int keyCode);     // F1 and Esc on the note text and the buttons
  void closeAndRedraw(bool redraw);
  // The note at position at_ into the text, the options and the caption.
  void showNote();
  void stepTo(std::size_t at);
  bool editedSinceShown() const;
  // The day whose key the note shown is stored under.
  core::Serial storeDay() const;
  // The entry of the note shown, none for a new note.
  std::optional<int> shownEntry() const;
  // Whether the note shown is another program's that DAYLO does not write back.
  bool shownReadOnly() const;

  tk::App& app_;
  core::CalendarState& state_;
  core::MonthDisplay& month_;
  core::Printer* printer_;

  tk::Form form_;
  tk::TextBox noteText_{"Text1", true};
  tk::Frame onlyThisYearFrame_{"Frame1", "Only for current year?"};
  tk::OptionButton onlyThisYearYes_{"Option5", "Yes"};
  tk::OptionButton onlyThisYearNo_{"Option6", "No"};
  tk::Frame displayFrame_{"Frame2", "Display Note?"};
  tk::OptionButton displayYes_{"Option7", "Yes"};
  tk::OptionButton displayNo_{"Option8", "No"};
  tk::CommandButton cancelButton_{"Command1", "&Cancel"};
  tk::CommandButton clearButton_{"Command2", "C&Lear"};
  tk::CommandButton undoButton_{"Command3", "&Undo"};
  tk::CommandButton printButton_{"Command4", "&Print"};
  tk::CommandButton okButton_{"Command5", "&OK"};
  tk::CommandButton helpButton_{"Command6", "&Help"};
  tk::CommandButton fileButton_{"Command7", "&File"};

  core::Serial date_ = 0;    // NotepadDate
  int day_ = 0;              // the notepad day
  std::string undoText_;     // UndoText
  std::string openedWith_;   // the note text as the last OpenNotepad left it
  char openedFlag_ = core::kOnceShown;  // and the flag of its options
  std::vector<int> dayNotes_;  // the day's notes (entries), in the order they are shown
  std::size_t at_ = 0;         // the one shown; dayNotes_.size() for a new note
};

}  // namespace daylo::notepad
