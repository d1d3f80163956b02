// The month view and the year view on the headless screen, started on a fixed day,
// joined as the program joins them: the month view's "&Year" opens the year view
// (built the first time it is wanted) and F1 its help.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/state.h"
#include "harness.h"
#include "month/month_fixture.h"
#include "help/help_windows.h"
#include "month/month_view.h"
#include "program/startup.h"
#include "support/fixed_clock.h"
#include "year/year_view.h"

namespace daylo::test {

using namespace std::chrono;

struct YearFixture {
  explicit YearFixture(year_month_day today, bool mouse = true)
      : clock(at(today, 12)), h(mouse), month_(h.app, state_, clock) {
    month_.hooks.openYearView = [this] { year().openYearView(); };
    month_.hooks.showMonthHelp = [this] { help().showMonthHelp(); };
    program::startUp(state_, {clock, [mouse] { return mouse ? -1 : 0; }, dir.path + "/daylo"}, month_);
    h.app.compose();
  }

  core::CalendarState& state() { return state_; }
  month::MonthView& month() { return month_; }
  year::YearView& year() {
    if (!year_) year_ = std::make_unique<year::YearView>(h.app, state_, clock, month_);
    return *year_;
  }
  help::HelpWindows& help() {
    if (!help_) help_ = std::make_unique<help::HelpWindows>(h.app);
    return *help_;
  }
  year::HalfYearForm& form3() { return year().firstHalf(); }
  year::HalfYearForm& form4() { return year().secondHalf(); }

  // The month view showing month m of year y, as if the user had gone there.
  void showMonth(int y, int m) {
    state().curYear = y;
    state().curMonth = m;
    state().holidays.compute(y);
    month().drawMonth();
    month().placeSelection();
    h.app.compose();
  }

  // Clicks the middle of a control.
  void clickOn(const tk::Control& c) {
    tk::Rect r = c.screenRect();
    h.click(r.x + r.w / 2, r.y + r.h / 2);
  }
  void openYearView() { clickOn(month().button(3)); }  // "&Year"
  // A mouse press and release at column x, row y of a year window's client area.
  void clickClient(int x, int y, int button = 1) {
    h.backend.pushClick(x + 1, y + 1, button);
    h.run();
  }

  // The year window on top, or nullptr when it is not a year window.
  year::HalfYearForm* shownHalf() {
    tk::Form* top = h.app.topForm();
    if (top == &form3().form()) return &form3();
    if (top == &form4().form()) return &form4();
    return nullptr;
  }

  // Rows 0-19 of the client area (above the buttons), 78 columns each.
  std::vector<std::string> clientRows() {
    const tk::Screen& screen = h.screen();
    std::vector<std::string> rows;
    for (int y = 1; y <= 20; ++y) {
      std::string row;
      for (int x = 1; x <= 78; ++x) row += tk::encodeUtf8(screen.at(x, y).ch);
      rows.push_back(row);
    }
    return rows;
  }

  // The month view's title, without the blanks around it.
  std::string title() {
    std::string row = h.row(0);
    size_t from = row.find_first_not_of(' '), to = row.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : row.substr(from, to - from + 1);
  }

  // Text and colours of the month view left of its buttons: what a redraw changes.
  std::string monthPicture() {
    const tk::Screen& screen = h.screen();
    std::string out;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 72; ++x) {
        const tk::Cell& c = screen.at(x, y);
        out += tk::encodeUtf8(c.ch) + "0123456789ABCDEF"[c.fg & 15] + "0123456789ABCDEF"[c.bg & 15];
      }
    return out;
  }

  TempDir dir;
  core::FixedClock clock;
  Harness h;
  core::CalendarState state_;
  month::MonthView month_;
  std::unique_ptr<year::YearView> year_;
  std::unique_ptr<help::HelpWindows> help_;
};

}  // namespace daylo::test
