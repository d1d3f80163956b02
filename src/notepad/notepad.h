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
  // the long date as caption, Form2 shown with the focus in Text1.
  void openNotepad(int cell);

  void cancel();     // Command1: hidden, the text dropped
  void clear();      // Command2: the text kept for Undo, then emptied
  void undo();       // Command3: the text cleared last back
  void printNote();  // Command4
  void ok();         // Command5: the note stored, replaced or deleted

  // Whether Form2 is open (shown, even behind other windows).
  bool isOpen() const { return form2_.visible(); }
  // When the program is made to end (the terminal went away, a stop signal): the
  // open notepad's text is stored as OK would store it, if it was edited since the
  // notepad opened and is not empty; never a deletion, no message. True when it
  // stored something.
  bool storeBeforeEnding();

  tk::Form& form() { return form2_; }
  tk::TextBox& text1() { return text1_; }
  tk::Frame& frame(int n) { return n == 1 ? frame1_ : frame2_; }
  tk::OptionButton& option(int n);  // Option5 ... Option8
  tk::CommandButton& button(int n);  // Command1 ... Command7

  core::Serial notepadDate() const { return date_; }
  int notepadDay() const { return day_; }
  const std::string& undoText() const { return undoText_; }
  // The flag the options stand for ("*", "@", " " or "^").
  char flag() const;

 private:
  void layOut();
  void wireEvents();
  void setOptions(core::NoteView e);  // the options of the note's flag
  void onKey(int keyCode);     // F1 and Esc on Text1 and the buttons
  void closeAndRedraw(bool redraw);

  tk::App& app_;
  core::CalendarState& state_;
  core::MonthDisplay& month_;
  core::Printer* printer_;

  tk::Form form2_;
  tk::TextBox text1_{"Text1", true};
  tk::Frame frame1_{"Frame1", "Only for current year?"};
  tk::OptionButton option5_{"Option5", "Yes"};
  tk::OptionButton option6_{"Option6", "No"};
  tk::Frame frame2_{"Frame2", "Display Note?"};
  tk::OptionButton option7_{"Option7", "Yes"};
  tk::OptionButton option8_{"Option8", "No"};
  tk::CommandButton command1_{"Command1", "&Cancel"};
  tk::CommandButton command2_{"Command2", "C&Lear"};
  tk::CommandButton command3_{"Command3", "&Undo"};
  tk::CommandButton command4_{"Command4", "&Print"};
  tk::CommandButton command5_{"Command5", "&OK"};
  tk::CommandButton command6_{"Command6", "&Help"};
  tk::CommandButton command7_{"Command7", "&File"};

  core::Serial date_ = 0;    // NotepadDate
  int day_ = 0;              // the notepad day
  std::string undoText_;     // UndoText
  std::string openedWith_;   // Text1 as the last OpenNotepad left it
};

}  // namespace daylo::notepad
