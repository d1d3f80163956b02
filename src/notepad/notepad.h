// Form2, the day notepad: the note of one day in a multi-line text box, the two
// option frames that make its flag, and the buttons that clear, restore, print,
// store or drop it. It opens over the month view, modeless, and redraws the month
// only through core::MonthDisplay; help and the file window are reached through
// its hooks.
#pragma once

#include <functional>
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
  // its own note, then the yearly notes of its month and day (the last one wins),
  // the long date as caption, Form2 shown with the focus in the note text.
  void openNotepad(int cell);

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
};

}  // namespace daylo::notepad
