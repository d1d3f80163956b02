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
  for (int n = 1; n <= 6; ++n) {
    w.button(n).onKeyDown = [this, &w](int& code, int) { onKey(w, code); };
    w.button(n).onGotFocus = [this] { hideChoice(); };
  }
  // While a month is chosen no button has the focus: the keys come to the window.
  w.form().onKeyDown = [this, &w](int& code, int) {
    if (code == keys::Enter) openChoice(w);
    else onKey(w, code);
  };
  // Buttons take their own mouse presses: every other point of the client area
  // picks a month.
  w.form().onMouseDown = [this, &w](int, int, int x, int y) { zoomToMonth(w, x, y); };
}

void YearView::onKey(HalfYearForm& w, int code) {
  if (code == keys::Esc) leaveYearView(w);
  else if (code == keys::Left || code == keys::Right || code == keys::Up || code == keys::Down)
    moveChoice(w, code);
}

void YearView::hideChoice() {
  if (chosen_ == 0) return;
  chosen_ = 0;
  drawHalfYears();
}

void YearView::moveChoice(HalfYearForm& on, int code) {
  int from = chosen_;
  if (from == 0) {
    from = state_.curMonth;
    if ((from - 1) / 6 != (on.firstMonth() - 1) / 6) from += from > 6 ? -6 : 6;
  }
  // Column 0-5 over both halves, row 0-1.
  int slot = (from - 1) % 6;
  int column = (from - 1) / 6 * 3 + slot % 3;
  int row = slot / 3;
  if (code == keys::Left && column > 0) --column;
  if (code == keys::Right && column < 5) ++column;
  if (code == keys::Up) row = 0;
  if (code == keys::Down) row = 1;
  int month = column / 3 * 6 + row * 3 + column % 3 + 1;

  HalfYearForm& target = month <= 6 ? firstHalf_ : secondHalf_;
  if (&target != &on) {
    target.form().show();
    on.form().hide();
  }
  target.form().setActive(nullptr);
  chosen_ = month;
  drawHalfYears();
}

void YearView::openChoice(HalfYearForm& on) {
  if (chosen_ == 0) return;
  openMonth(on, chosen_);
  // Without a mouse the month view keeps one white cell after every command.
  month_.placeSelection();
}

void YearView::openYearView() {
  yearViewChanged_ = false;
  chosen_ = 0;
  firstHalf_.form().setWindowState(WindowState::maximized);
  secondHalf_.form().setWindowState(WindowState::maximized);
  drawHalfYears();
  firstHalf_.form().show();
}

void YearView::drawHalfYears() {
  firstHalf_.form().cls();
  secondHalf_.form().cls();
  firstHalf_.printCalendars(state_.curYear, state_.monthLength, chosen_, state_.weekStart);
  secondHalf_.printCalendars(state_.curYear, state_.monthLength, chosen_, state_.weekStart);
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

void YearView::zoomToMonth(HalfYearForm& on, int x, int y) { openMonth(on, on.monthAt(x, y)); }

void YearView::openMonth(HalfYearForm& on, int month) {
  chosen_ = 0;
  state_.curMonth = month;
  state_.holidays.compute(state_.curYear);
  month_.drawMonth();
  on.form().hide();
}

bool YearView::todaysMonthShown() const {
  return core::today(clock_).inMonth(state_.curYear, state_.curMonth);
}

void YearView::leaveYearView(HalfYearForm& from) {
  chosen_ = 0;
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
