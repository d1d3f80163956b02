// The year view: Form3 and Form4 drawn together for CurYear, the year buttons,
// switching halves, picking a month with the mouse and leaving for the month view.
// It has no year of its own: its buttons change the shared CurYear, and the month
// view is reached only through core::MonthDisplay.
#pragma once

#include "core/dates.h"
#include "core/month_display.h"
#include "core/state.h"
#include "toolkit/app.h"
#include "year/half_year_form.h"

namespace daylo::year {

class YearView {
 public:
  YearView(tk::App& app, core::CalendarState& state, const core::Clock& clock,
           core::MonthDisplay& month);
  ~YearView();
  YearView(const YearView&) = delete;
  YearView& operator=(const YearView&) = delete;

  // The month view's "&Year": clears YearViewChanged, maximises both windows,
  // draws CurYear and shows Form3.
  void openYearView();
  // Clears both windows and prints the twelve calendars of CurYear.
  void drawHalfYears();
  // "&Next" +1, "&Prev" -1, "&+10", "&-10": CurYear moves by `step` and both windows
  // are redrawn. A step that would leave 1753-2078 stops at the limit; at the limit
  // nothing changes, YearViewChanged included.
  void stepYear(int step);
  // "&Display July-Dec" / "&Display Jan-June": the other half is shown, this one
  // hidden.
  void switchHalf(HalfYearForm& from);
  // MouseDown on the client area (x, y in its cells): that month of CurYear in the
  // month view, this window hidden.
  void zoomToMonth(HalfYearForm& on, int x, int y);
  // "&Exit" or Esc on a button: back to the month view (January of a new year with
  // a mouse, CurMonth of it without).
  void leaveYearView(HalfYearForm& from);
  // The arrows on either window: the choice among the months moves over the two
  // halves side by side (January-March and July-September on top, April-June and
  // October-December below), crossing to the other window at its edge. The first
  // arrow shows it, moved from CurMonth (its place on this window). While it is
  // shown no button has the focus, and Enter opens the chosen month as a click on
  // it does; a button that takes the focus (Tab, a click, its access key) hides it.
  void moveChoice(HalfYearForm& on, int keyCode);
  void openChoice(HalfYearForm& on);
  int chosenMonth() const { return chosen_; }

  bool yearViewChanged() const { return yearViewChanged_; }
  HalfYearForm& firstHalf() { return firstHalf_; }
  HalfYearForm& secondHalf() { return secondHalf_; }

 private:
  void wireEvents(HalfYearForm& w);
  bool todaysMonthShown() const;
  void onKey(HalfYearForm& w, int keyCode);
  void hideChoice();
  // That month of CurYear in the month view, this window hidden.
  void openMonth(HalfYearForm& on, int month);

  core::CalendarState& state_;
  const core::Clock& clock_;
  core::MonthDisplay& month_;
  HalfYearForm firstHalf_;
  HalfYearForm secondHalf_;
  bool yearViewChanged_ = false;
  int chosen_ = 0;  // the month the keyboard chose, 0 while none is shown
};

}  // namespace daylo::year
