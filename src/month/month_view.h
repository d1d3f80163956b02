// Form1, the month view: the title, the weekday header, the frame with the 42 day
// cells and the seven command buttons; drawing a month into the cells; the
// buttons, the keys and the keyboard selection.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/command_runner.h"
#include "core/dates.h"
#include "core/month_display.h"
#include "core/printer.h"
#include "core/state.h"
#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/control_array.h"
#include "toolkit/frame.h"
#include "toolkit/picture_box.h"
#include "toolkit/timer.h"

namespace daylo::month {

inline constexpr std::string_view kWeekdayHeader =
    "      Sun      Mon       Tue       Wed       Thur      Fri       Sat";
// The same names when the week starts on Monday: the first one where Sunday was,
// the others each over its column's number.
inline constexpr std::string_view kMondayFirstHeader =
    "      Mon      Tue       Wed       Thur      Fri       Sat       Sun";

// What "&Print" prints on and what "&Shell" runs; a button whose device is null
// does nothing.
struct Devices {
  core::Printer* printer = nullptr;
  core::CommandRunner* commandRunner = nullptr;
};

// What the month view's colours mean, each named once with the marks that show it
// where the terminal has no colour.
struct MonthPalette {
  struct Look {
    tk::Color color;
    tk::Marks marks;
  };
  Look today{tk::colors::LightRed, tk::marks::Bold};                          // its number
  Look holiday{tk::colors::LightBlue, tk::marks::Underline};                  // number, label
  Look note{tk::colors::LightCyan, tk::marks::Bold | tk::marks::Underline};  // the number
  Look selection{tk::colors::White, tk::marks::Reverse};                      // the cell's ground
};

class MonthView final : public core::MonthDisplay {
 public:
  // What the commands hand over to other windows. Empty ones do nothing.
  struct Hooks {
    // OpenNotepad with the cell index of the day: day = cell - FirstWeekday + 1, so
    // the later day of a shared cell (the 30th or 31st) comes as its own index past
    // 35, the shared cell's index + 7.
    std::function<void(int cell)> openNotepad;
    std::function<void()> openYearView;
    std::function<void()> showMonthHelp;
    // Ctrl+F: the search window; F3: the next note it found.
    std::function<void()> openSearch;
    std::function<void()> findNext;
    // A stop signal while the shell runs: the save, at once; the program ends once
    // the shell has ended.
    std::function<void()> saveAtStopSignal;
  };

  MonthView(tk::App& app, core::CalendarState& state, const core::Clock& clock,
            Devices devices = {});

  Hooks hooks;
  // Read at each drawing of the month.
  MonthPalette palette;

  // Start-up's steps on this window (program::startUp).
  void clearScreen();
  void setBlankDesktop();  // fill character blank, background black
  void maximize();
  void printTitle();
  void printWeekdayHeader();
  void createDayCells();
  void drawMonth() override;

  // Commands.
  void nextMonth();
  void prevMonth();
  void placeSelection() override;
  void redrawKeepingSelection() override;
  void moveSelection(int cell, int keyCode);
  // The month of `day` drawn (its year's holidays computed), and without a mouse the
  // selection on the day (its later number in a shared cell); the index OpenNotepad
  // takes for the day (cell - FirstWeekday + 1 is the day). 0 outside the calendar.
  int showDay(core::Serial day);
  void quitProgram();
  // PrintMonthView: the seven buttons hidden, Form1's image printed, the buttons
  // shown again whatever happened. A printer that does not answer (error 25) gets
  // the message box and nothing more; after any other result a new page and the end
  // of the document are sent, their errors passed over.
  void printMonthView();
  // ShellToSystem: Form1 hidden and the terminal handed to the shell until it ends;
  // then Form1 cleared, its title and header printed again and shown (the day cells
  // keep their text; the terminal is repainted whole). A shell that cannot be
  // started leaves the month view as it was and shows the error's text in a message
  // box. A stop signal while the shell runs calls hooks.saveAtStopSignal at once.
  void shellToSystem();
  // The lines that PrintMonthView puts on the printer: Form1's image without the
  // buttons, one line per row, trailing blanks left out.
  std::vector<std::string> printedPage();

  tk::Form& form() { return form_; }
  tk::PictureBox& cell(int i) { return dayCells_[i]; }
  // A button by the number in its name: 1 Quit, 2 Print, 3 Year, 4 Next, 5 Back,
  // 6 Help, 7 Shell.
  tk::CommandButton& button(int n);

  // The day cell holding day `day` of the month on display (a shared cell for the
  // 30th and 31st of a six-week month); 0 when there is none.
  int cellOfDay(int day) const;
  // The later day of a shared cell (30 or 31), 0 for any other cell.
  int laterDayOf(int cell) const;

 private:
  void layOut();
  void wireEvents();
  void onCellKeyDown(int cell, int keyCode, int shift);
  void onCellClick(int cell);
  void selectLaterDay(int cell, bool later);
  void onCommonKey(int keyCode, int shift);  // F1, Esc, PgDn, PgUp, Ctrl+F, F3
  // Whether the keyboard selection is drawn: always without a mouse, with one once
  // an arrow or Enter was pressed on the grid.
  bool selectionDrawn() const { return !state_.mousePresent || keysShown_; }
  // The selection (white, with the focus) on `cell` alone, and the grid redrawn.
  void putSelection(int cell);
  void collectNotes();
  // DrawMonth; `keepSelection` leaves the keyboard selection where it is, else it
  // goes to today when today is drawn.
  void draw(bool keepSelection);
  void drawDayCell(int cell, int day, bool keepSelection);
  void drawSharedCell(int cell, int earlier, int later, int todayDay);
  void drawToday(int todayCell, int todayDay, bool keepSelection);
  // The words the cell of `day` shows of its notes (at most three lines).
  std::vector<std::string_view> shownWords(int day) const;
  void printNoteWords(tk::PictureBox& box, int day);
  MonthPalette::Look dayLook(int day, int todayDay) const;
  // The keyboard selection's ground on a cell, or the plain grey one.
  void markSelected(int cell, bool selected);
  bool isSelected(int cell) const;
  void setCellStop(int cell);
  // What `f` gives while the seven buttons are hidden; they are shown again, in
  // the same order, whatever it did.
  template <class F>
  auto withoutButtons(F f);
  void armMidnightTimer();
  void onMidnightTimer();

  tk::App& app_;
  core::CalendarState& state_;
  const core::Clock& clock_;
  Devices devices_;

  tk::Form form_;
  tk::Frame gridFrame_;
  tk::ControlArray<tk::PictureBox> dayCells_{"Picture1"};
  tk::CommandButton quitButton_{"Command1", "&Quit"};
  tk::CommandButton printButton_{"Command2", "&Print"};
  tk::CommandButton yearButton_{"Command3", "&Year"};
  tk::CommandButton nextButton_{"Command4", "&Next"};
  tk::CommandButton backButton_{"Command5", "&Back"};
  tk::CommandButton helpButton_{"Command6", "&Help"};
  tk::CommandButton shellButton_{"Command7", "&Shell"};
  tk::Timer midnight_;

  core::MonthNotes dayNotes_{};          // by day of the month on display
  core::Today drawnToday_{};             // today as of the last drawing
  int stopCell_ = 18;                    // the day cell that is the grid's Tab stop
  // Without a mouse: the shared cell whose later day is the selection (Down on the
  // cell chose it), 0 when the selection is an ordinary day.
  int laterSelected_ = 0;
  bool keysShown_ = false;  // with a mouse: the keys have shown the selection
  tk::Point pressedAt_{-1, -1};          // where the last press on a day cell was,
  int pressedCell_ = 0;                  // and on which
  bool drawnOnce_ = false;
};

// The word rule: the first three words of a note text (the rest of the text cut
// after its 49th character when fewer blanks follow), one printed line each.
std::vector<std::string_view> noteWords(std::string_view text);

}  // namespace daylo::month
