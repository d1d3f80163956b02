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
  // `firstMonth` is 1 for Form3 and 7 for Form4; it also decides Command1's caption.
  HalfYearForm(tk::App& app, std::string name, int firstMonth);
  HalfYearForm(const HalfYearForm&) = delete;
  HalfYearForm& operator=(const HalfYearForm&) = delete;

  tk::Form& form() { return form_; }
  int firstMonth() const { return firstMonth_; }
  tk::CommandButton& button(int n);  // Command1 ... Command6

  // Prints the six calendars of `year` at their anchors and sets the caption to
  // the year; what was printed before stays (the caller clears the window first).
  void printCalendars(int year, const core::MonthLengths& lengths);

  // The month a MouseDown at column x, row y of the client area picks.
  int monthAt(int x, int y) const;

 private:
  void layOut();
  void printCalendar(int year, int month, int x, int y, const core::MonthLengths& lengths);

  int firstMonth_;
  tk::Form form_;
  tk::CommandButton command1_;
  tk::CommandButton command2_{"Command2", "&Exit"};
  tk::CommandButton command3_{"Command3", "&Next"};
  tk::CommandButton command4_{"Command4", "&Prev"};
  tk::CommandButton command5_{"Command5", "&+10"};
  tk::CommandButton command6_{"Command6", "&-10"};
};

// The zoom rule on its own: column 1 left of x 27, 2 up to x 53, 3 from 54; the
// top row down to y 12, the bottom row below; months from `firstMonth` on.
int zoomMonth(int firstMonth, int x, int y);

}  // namespace daylo::year
