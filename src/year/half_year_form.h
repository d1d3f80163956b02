// Form3 (January to June) and Form4 (July to December): a framed window with the
// year as its caption, six small month calendars printed on its client area and
// six command buttons below them.
#pragma once

#include <string>

#include "core/month_layout.h"
#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/form.h"

namespace daylo::year {

class HalfYearForm {
 public:
  // `firstMonth` is 1 for Form3 and 7 for Form4; it also decides the caption of the button
  // that switches halves.
  HalfYearForm(tk::App& app, std::string name, int firstMonth);
  HalfYearForm(const HalfYearForm&) = delete;
  HalfYearForm& operator=(const HalfYearForm&) = delete;

  tk::Form& form() { return form_; }
  int firstMonth() const { return firstMonth_; }
  // A button by the number in its name: 1 the other half, 2 Exit, 3 Next, 4 Prev,
  // 5 +10, 6 -10.
  tk::CommandButton& button(int n);
  tk::CommandButton& switchButton() { return switchButton_; }
  tk::CommandButton& exitButton() { return exitButton_; }
  tk::CommandButton& nextButton() { return nextButton_; }
  tk::CommandButton& prevButton() { return prevButton_; }
  tk::CommandButton& plusTenButton() { return plusTenButton_; }
  tk::CommandButton& minusTenButton() { return minusTenButton_; }

  // Prints the six calendars of `year` at their anchors and sets the caption to
  // the year; what was printed before stays (the caller clears the window first).
  // The name of month `chosen` (the keyboard's choice; 0 for none) shows in
  // reverse. `weekStart`: the first day of the week (core::kSundayFirst,
  // kMondayFirst).
  void printCalendars(int year, const core::MonthLengths& lengths, int chosen = 0,
                      int weekStart = core::kSundayFirst);

  // The month a MouseDown at column x, row y of the client area picks.
  int monthAt(int x, int y) const;

 private:
  void layOut();
  void printCalendar(int year, int month, int x, int y, const core::MonthLengths& lengths,
                     bool chosen, int weekStart);

  int firstMonth_;
  tk::Form form_;
  tk::CommandButton switchButton_;
  tk::CommandButton exitButton_{"Command2", "&Exit"};
  tk::CommandButton nextButton_{"Command3", "&Next"};
  tk::CommandButton prevButton_{"Command4", "&Prev"};
  tk::CommandButton plusTenButton_{"Command5", "&+10"};
  tk::CommandButton minusTenButton_{"Command6", "&-10"};
};

// The zoom rule on its own: column 1 left of x 27, 2 up to x 53, 3 from 54; the
// top row down to y 12, the bottom row below; months from `firstMonth` on.
int zoomMonth(int firstMonth, int x, int y);

}  // namespace daylo::year
