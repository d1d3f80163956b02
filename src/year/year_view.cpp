#include "year/year_view.h"

#include <algorithm>

namespace daylo::year {

using namespace daylo::tk;

YearView::YearView(App& app, core::CalendarState& state, const core::Clock& clock,
                   core::MonthDisplay& month)
    : state_(state), clock_(clock), month_(month), firstHalf_(app, "Form3", 1),
      secondHalf_(app, "Form4", 7) {
  wireEvents(firstHalf_);
  wireEvents(secondHalf_);
}

YearView::~YearView() = default;

void YearView::wireEvents(HalfYearForm& w) {
  w.switchButton().onClick = [this, &w] { switchHalf(w); };
  w.exitButton().onClick = [this, &w] { leaveYearView(w); };
  w.nextButton().onClick = [this] { stepYear(+1); };
  w.prevButton().onClick = [this] { stepYear(-1); };
  w.plusTenButton().onClick = [this] { stepYear(+10); };
  w.minusTenButton().onClick = [this] { stepYear(-10); };
  for (int n = 1; n <= 6; ++n)
    w.button(n).onKeyDown = [this, &w](int& code, int) {
      if (code == keys::Esc) leaveYearView(w);
    };
  // Buttons take their own mouse presses: every other point of the client area
  // picks a month.
  w.form().onMouseDown = [this, &w](int, int, int x, int y) { zoomToMonth(w, x, y); };
}

void YearView::openYearView() {
  yearViewChanged_ = false;
  firstHalf_.form().setWindowState(WindowState::maximized);
  secondHalf_.form().setWindowState(WindowState::maximized);
  drawHalfYears();
  firstHalf_.form().show();
}

void YearView::drawHalfYears() {
  firstHalf_.form().cls();
  secondHalf_.form().cls();
  firstHalf_.printCalendars(state_.curYear, state_.monthLength, state_.weekStart);
  secondHalf_.printCalendars(state_.curYear, state_.monthLength, state_.weekStart);
}

void YearView::stepYear(int step) {
  int target = std::clamp(state_.curYear + step, core::kFirstYear, core::kLastYear);
  if (target == state_.curYear) return;
  yearViewChanged_ = true;
  state_.curYear = target;
  drawHalfYears();
}

void YearView::switchHalf(HalfYearForm& from) {
  HalfYearForm& other = &from == &firstHalf_ ? secondHalf_ : firstHalf_;
  other.form().show();
  from.form().hide();
}

void YearView::zoomToMonth(HalfYearForm& on, int x, int y) {
  state_.curMonth = on.monthAt(x, y);
  state_.holidays.compute(state_.curYear);
  month_.drawMonth();
  on.form().hide();
}

bool YearView::todaysMonthShown() const {
  return core::today(clock_).inMonth(state_.curYear, state_.curMonth);
}

void YearView::leaveYearView(HalfYearForm& from) {
  if (&from == &firstHalf_) firstHalf_.form().hide();
  if (yearViewChanged_ && state_.mousePresent) {
    state_.curMonth = 1;
    month_.drawMonth();  // a January: the holidays of the new year come with it
  }
  if (!state_.mousePresent && (yearViewChanged_ || !todaysMonthShown())) {
    if (yearViewChanged_) state_.holidays.compute(state_.curYear);
    // Drawn afresh, as after Next and Back: the cell that was the selection before
    // the year view opened is grey again, and a new year that brings today's
    // month shows it (with today as the selection) rather than the old year's.
    month_.drawMonth();
    month_.placeSelection();
  }
  if (&from == &secondHalf_) secondHalf_.form().hide();
}

}  // namespace daylo::year
