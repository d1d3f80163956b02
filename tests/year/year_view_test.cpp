#include "year/year_view.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>

#include "reference.h"
#include "year_fixture.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
using year::HalfYearForm;

constexpr auto kMay1995 = 1995y / May / 10d;

// What tests/data/calendar_reference.py prints: client rows 0-19 of each window,
// by year and first month.
using Pictures = std::map<std::pair<int, int>, std::vector<std::string>>;

const Pictures& referencePictures() {
  static const Pictures pictures = [] {
    Pictures out;
    std::istringstream in(runReference("calendar_reference.py"));
    std::string line;
    std::vector<std::string>* current = nullptr;
    while (std::getline(in, line)) {
      if (line.starts_with("= ")) {
        std::istringstream head(line.substr(2));
        int y = 0, first = 0;
        head >> y >> first;
        current = &out[{y, first}];
      } else if (current) {
        current->push_back(line);
      }
    }
    return out;
  }();
  return pictures;
}

// The shown year window against the reference, cell by cell, and its title.
void expectShows(YearFixture& f, HalfYearForm& w, int y) {
  ASSERT_EQ(f.shownHalf(), &w) << y;
  const auto& want = referencePictures().at({y, w.firstMonth()});
  auto got = f.clientRows();
  for (int row = 0; row < 20; ++row)
    ASSERT_EQ(got[static_cast<size_t>(row)], want[static_cast<size_t>(row)])
        << w.form().name() << " of " << y << ", client row " << row;
  EXPECT_EQ(w.form().caption(), std::to_string(y));
  EXPECT_NE(f.h.row(0).find(" " + std::to_string(y) + " "), std::string::npos) << f.h.row(0);
  // Black on grey, nothing else.
  const tk::Screen& screen = f.h.screen();
  for (int row = 1; row <= 20; ++row)
    for (int x = 1; x <= 78; ++x) {
      const tk::Cell& c = screen.at(x, row);
      ASSERT_EQ(c.bg, tk::colors::LightGrey) << x << "," << row;
      if (c.ch != U' ') {
        ASSERT_EQ(c.fg, tk::colors::Black) << x << "," << row;
      }
    }
}

// --- drawing ----------------------------------------------------------------

// Both windows of every year of the range, reached with "&Next" from 1753 (which
// "&-10" reaches and stops at), switching halves on the way: each year button
// redraws the hidden window too.
TEST(YearViewDrawing, EveryYearOfTheRangeMatchesPythonsCalendar) {
  ASSERT_EQ(referencePictures().size(), 326u * 2) << "the reference did not run (python3?)";
  YearFixture f(kMay1995);
  f.openYearView();
  for (int i = 0; i < 30; ++i) f.clickOn(f.form3().button(6));  // "&-10"
  ASSERT_EQ(f.state().curYear, 1753);
  for (int y = 1753;; ++y) {
    HalfYearForm& shown = *f.shownHalf();
    HalfYearForm& other = &shown == &f.form3() ? f.form4() : f.form3();
    expectShows(f, shown, y);
    f.clickOn(shown.button(1));  // "&Display July-Dec" / "&Display Jan-June"
    expectShows(f, other, y);
    if (y == 2078) break;
    f.clickOn(other.button(3));  // "&Next"
  }
}

// Opened from the month view, the year view shows the month view's year each time.
TEST(YearViewDrawing, OpenShowsTheMonthViewsYearEachTime) {
  YearFixture f(kMay1995);
  for (int y : {1753, 1900, 1994, 1995, 1996, 1998, 2000, 2024, 2078}) {
    f.showMonth(y, y == 1900 ? 2 : 7);
    f.openYearView();
    expectShows(f, f.form3(), y);
    f.clickOn(f.form3().button(1));
    expectShows(f, f.form4(), y);
    f.clickOn(f.form4().button(2));  // "&Exit"
    ASSERT_EQ(f.h.app.topForm(), &f.month().form());
  }
  // December to January in the month view, then the year view: the new year.
  f.showMonth(1995, 12);
  f.h.key(tk::keys::PgDn);
  ASSERT_EQ(f.state().curYear, 1996);
  f.openYearView();
  expectShows(f, f.form3(), 1996);
}

// The week rows of month m's calendar on the shown window, trailing blanks cut.
std::vector<std::string> weekRows(YearFixture& f, int m) {
  static constexpr int kAnchorX[] = {3, 29, 54};
  int slot = (m - 1) % 6;
  int x = kAnchorX[slot % 3], y = slot < 3 ? 1 : 11;
  std::vector<std::string> rows;
  for (int r = 3; r <= 8; ++r) {
    std::string row = f.h.text(x + 1, y + r + 1, 21);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

TEST(YearViewDrawing, WeekRowsOfTheEdgeMonths) {
  struct Case {
    int year, month;
    size_t weeks;
    std::string first, last;
  };
  const Case cases[] = {
      {1994, 10, 6, "                  1", "30 31"},  // starts on a Saturday
      {1994, 2, 5, "      1  2  3  4  5", "27 28"},  // starts on a Tuesday
      {1998, 2, 4, "1  2  3  4  5  6  7", "22 23 24 25 26 27 28"},  // on a Sunday
      {1996, 2, 5, "            1  2  3", "25 26 27 28 29"},
      {2000, 2, 5, "      1  2  3  4  5", "27 28 29"},
      {1900, 2, 5, "            1  2  3", "25 26 27 28"},
      {1995, 2, 5, "         1  2  3  4", "26 27 28"},
      {1995, 1, 5, "1  2  3  4  5  6  7", "29 30 31"},
      {1995, 6, 5, "            1  2  3", "25 26 27 28 29 30"},
      {2078, 12, 5, "            1  2  3", "25 26 27 28 29 30 31"},
      {1753, 1, 5, "   1  2  3  4  5  6", "28 29 30 31"},
  };
  for (const Case& c : cases) {
    YearFixture f(kMay1995);
    // The month view on a February of another length: the year view ignores it.
    f.showMonth(c.year == 2000 ? 1900 : 2000, 2);
    f.state().curYear = c.year;
    f.openYearView();
    if (c.month > 6) f.clickOn(f.form3().button(1));
    auto rows = weekRows(f, c.month);
    ASSERT_EQ(rows.size(), c.weeks) << c.year << "-" << c.month;
    EXPECT_EQ(rows.front(), c.first) << c.year << "-" << c.month;
    EXPECT_EQ(rows.back(), c.last) << c.year << "-" << c.month;
  }
}

// In the week that holds day 9 every cell is three wide: 10 stands right under
// its weekday's initial. The names are centred as the rounding gives.
TEST(YearViewDrawing, NumbersUnderTheirInitialsAndCentredNames) {
  YearFixture f(kMay1995);
  f.openYearView();
  auto rows = f.clientRows();
  // January 1995 starts on a Sunday: 10 is a Tuesday, column 3 + 2 * 3.
  EXPECT_EQ(rows[3].substr(3, 19), "S  M  T  W  T  F  S");
  EXPECT_EQ(rows[5].substr(3, 21), "8  9  10 11 12 13 14 ");
  EXPECT_EQ(rows[3][9], 'T');
  EXPECT_EQ(rows[5].substr(9, 2), "10");
  const std::pair<std::string, int> blanks[] = {{"January", 6}, {"February", 6}, {"March", 7},
                                                {"April", 7},   {"May", 8},      {"June", 8}};
  static constexpr int kAnchorX[] = {3, 29, 54};
  for (int slot = 0; slot < 6; ++slot) {
    const auto& [name, n] = blanks[slot];
    const std::string& row = rows[slot < 3 ? 1 : 11];
    EXPECT_EQ(row.substr(static_cast<size_t>(kAnchorX[slot % 3]), static_cast<size_t>(n) + name.size()),
              std::string(static_cast<size_t>(n), ' ') + name);
  }
}

// --- the windows --------------------------------------------------------------

TEST(YearViewWindows, LayoutFocusAndTabOrder) {
  YearFixture f(kMay1995);
  f.openYearView();
  for (HalfYearForm* w : {&f.form3(), &f.form4()}) {
    if (w == &f.form4()) f.clickOn(f.form3().button(1));
    ASSERT_EQ(f.shownHalf(), w);
    tk::Form& form = w->form();
    EXPECT_EQ(form.windowState(), tk::WindowState::maximized);
    EXPECT_EQ(form.screenRect(), (tk::Rect{0, 0, 80, 25}));
    EXPECT_EQ(form.clientRect(), (tk::Rect{1, 1, 78, 23}));
    EXPECT_EQ(form.borderStyle, tk::BorderStyle::twin);
    // The buttons on row 20 of the client area (screen rows 21-23).
    struct Button {
      int n, left, width;
      std::string caption;
    };
    const Button buttons[] = {
        {6, 9, 6, "-10"}, {4, 16, 6, "Prev"},
        {1, 28, 20, w == &f.form3() ? "Display July-Dec" : "Display Jan-June"},
        {3, 54, 6, "Next"}, {5, 61, 6, "+10"}, {2, 71, 6, "Exit"}};
    for (const Button& b : buttons) {
      EXPECT_EQ(w->button(b.n).screenRect(), (tk::Rect{b.left + 1, 21, b.width, 3})) << b.caption;
      EXPECT_NE(f.h.text(b.left + 1, 22, b.width).find(b.caption), std::string::npos) << b.caption;
    }
    EXPECT_EQ(w->button(6).accessKey(), '-');
    EXPECT_EQ(w->button(5).accessKey(), '+');
    // The focus starts on Command1, and Tab goes Exit, +10, Next, Prev, -10.
    EXPECT_EQ(f.h.app.focusedControl(), &w->button(1));
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) {
      f.h.key(tk::keys::Tab);
      for (int n = 1; n <= 6; ++n)
        if (f.h.app.focusedControl() == &w->button(n)) order.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 5, 3, 4, 6, 1}));
  }
}

TEST(YearViewWindows, AccessKeysSwitchStepAndLeave) {
  YearFixture f(kMay1995);
  f.h.key('Y', tk::shift::Alt);  // the month view's "&Year"
  ASSERT_EQ(f.shownHalf(), &f.form3());
  f.h.key('N', tk::shift::Alt);
  f.h.key('N', tk::shift::Alt);
  f.h.key('P', tk::shift::Alt);
  EXPECT_EQ(f.state().curYear, 1996);
  f.h.key('D', tk::shift::Alt);
  ASSERT_EQ(f.shownHalf(), &f.form4());
  EXPECT_FALSE(f.form3().form().visible());
  EXPECT_NE(f.h.row(0).find(" 1996 "), std::string::npos);
  f.h.key('D', tk::shift::Alt);
  ASSERT_EQ(f.shownHalf(), &f.form3());
  EXPECT_FALSE(f.form4().form().visible());
  f.h.key('E', tk::shift::Alt);
  EXPECT_EQ(f.h.app.topForm(), &f.month().form());
  EXPECT_EQ(f.title(), "January  1996");
}

TEST(YearViewWindows, AltMinusAndAltPlusPressTheTenYearButtons) {
  YearFixture f(kMay1995);
  f.h.key('Y', tk::shift::Alt);
  f.h.type("\x1b+");  // Alt+'+': "&+10"
  EXPECT_EQ(f.state().curYear, 2005);
  f.h.type("\x1b-\x1b-");  // Alt+'-': "&-10"
  EXPECT_EQ(f.state().curYear, 1985);
  f.h.type("\x1b[2;3~");  // Alt+Insert shares '-''s key code but is no '-'
  EXPECT_EQ(f.state().curYear, 1985);
}

// --- year buttons -------------------------------------------------------------

TEST(YearViewYearButtons, StepsAndTheLimitsOfTheRange) {
  struct Case {
    int start, button, want;  // button: 3 Next, 4 Prev, 5 +10, 6 -10
  };
  const Case cases[] = {
      {2000, 3, 2001}, {2000, 4, 1999}, {2000, 5, 2010}, {2000, 6, 1990},
      {2075, 5, 2078}, {2069, 5, 2078}, {1760, 6, 1753}, {1754, 6, 1753},
      {2077, 3, 2078}, {1754, 4, 1753},
      // At the limit nothing changes.
      {2078, 3, 2078}, {2078, 5, 2078}, {1753, 4, 1753}, {1753, 6, 1753},
  };
  for (const Case& c : cases) {
    for (bool second : {false, true}) {
      YearFixture f(kMay1995);
      f.showMonth(c.start, 8);
      f.openYearView();
      if (second) f.clickOn(f.form3().button(1));
      HalfYearForm& w = *f.shownHalf();
      auto before = f.clientRows();
      f.clickOn(w.button(c.button));
      std::string what = std::to_string(c.start) + " button " + std::to_string(c.button) +
                         (second ? " on Form4" : " on Form3");
      EXPECT_EQ(f.state().curYear, c.want) << what;
      EXPECT_EQ(f.state().curMonth, 8) << what;
      bool moved = c.want != c.start;
      EXPECT_EQ(f.year().yearViewChanged(), moved) << what;
      EXPECT_EQ(f.form3().form().caption(), std::to_string(c.want)) << what;
      EXPECT_EQ(f.form4().form().caption(), std::to_string(c.want)) << what;
      if (!moved) {
        EXPECT_EQ(f.clientRows(), before) << what;
      }
      // With a mouse, leaving after no change leaves the month view as it was.
      f.clickOn(w.button(2));
      EXPECT_EQ(f.state().curMonth, moved ? 1 : 8) << what;
      EXPECT_EQ(f.state().curYear, c.want) << what;
    }
  }
}

// --- zoom ---------------------------------------------------------------------

TEST(YearViewZoom, TheColumnAndRowRules) {
  struct Case {
    bool form4;
    int x, y, month;
  };
  const Case cases[] = {
      {false, 26, 12, 1}, {false, 27, 13, 5}, {false, 54, 0, 3},
      {false, 10, 11, 1},   // April's name line opens January
      {false, 0, 0, 1},   {false, 77, 22, 6}, {false, 53, 12, 2}, {false, 53, 13, 5},
      {false, 8, 21, 4},    // left of "&-10"
      {false, 15, 20, 4},   // between "&-10" and "&Prev"
      {false, 50, 22, 5},   // right of "&Display July-Dec"
      {false, 40, 19, 5},   {false, 54, 13, 6},
      {true, 60, 20, 12},   // between "&Next" and "&+10"
      {true, 3, 1, 7},    {true, 30, 5, 8},   {true, 70, 8, 9},
      {true, 3, 15, 10},  {true, 35, 18, 11}, {true, 77, 0, 9},
  };
  for (const Case& c : cases) {
    YearFixture f(kMay1995);
    f.openYearView();
    f.clickOn(f.form3().button(5));  // "&+10": the view's year, not the month view's
    if (c.form4) f.clickOn(f.form3().button(1));
    HalfYearForm& w = c.form4 ? f.form4() : f.form3();
    std::string what = std::string(c.form4 ? "Form4" : "Form3") + " at " + std::to_string(c.x) +
                       "," + std::to_string(c.y);
    f.clickClient(c.x, c.y);
    EXPECT_EQ(f.state().curMonth, c.month) << what;
    EXPECT_EQ(f.state().curYear, 2005) << what;
    EXPECT_EQ(f.h.app.topForm(), &f.month().form()) << what;
    EXPECT_FALSE(w.form().visible()) << what;
    EXPECT_TRUE(f.year().yearViewChanged()) << what;  // not touched
    EXPECT_EQ(f.state().holidays.computedYear(), 2005) << what;
  }
}

TEST(YearViewZoom, AnyMouseButtonButNotOnAButtonOrTheFrame) {
  YearFixture f(kMay1995);
  f.openYearView();
  f.clickClient(40, 5, 2);  // the right button picks a month too
  EXPECT_EQ(f.state().curMonth, 2);
  EXPECT_EQ(f.h.app.topForm(), &f.month().form());

  f.openYearView();
  f.clickClient(9, 20);  // the frame of "&-10": the button's click, no zoom
  EXPECT_EQ(f.shownHalf(), &f.form3());
  EXPECT_EQ(f.state().curYear, 1985);
  EXPECT_EQ(f.state().curMonth, 2);
  f.h.click(0, 0);  // the window's frame: outside the client area
  f.h.click(79, 12);
  f.h.click(40, 24);
  EXPECT_EQ(f.shownHalf(), &f.form3());
  EXPECT_EQ(f.state().curMonth, 2);
}

// "&+10" twice and a click on February: February twenty years later, with that
// year's holidays.
TEST(YearViewZoom, FebruaryTwentyYearsLaterWithItsHolidays) {
  for (bool mouse : {true, false}) {
    YearFixture f(kMay1995, mouse);
    f.openYearView();
    f.clickOn(f.form3().button(5));
    f.clickOn(f.form3().button(5));
    f.clickClient(35, 4);
    EXPECT_EQ(f.title(), "February  2015") << mouse;
    // President's Day 2015 is 16 February (a Monday; 1 February 2015 is a Sunday).
    int cell = f.month().cellOfDay(16);
    EXPECT_EQ(cell, 16);
    EXPECT_EQ(f.h.text(cellX(cell), cellY(cell) + 1, 10), "President'") << mouse;
    EXPECT_EQ(f.h.cell(cellX(cell) + 3, cellY(cell)).fg, tk::colors::LightBlue) << mouse;
  }
}

// --- leaving ------------------------------------------------------------------

// The white cells of the month view's visible day cells.
std::vector<int> whiteCells(YearFixture& f) {
  std::vector<int> out;
  for (int i = 1; i <= 35; ++i)
    if (f.month().cell(i).shownOnScreen() && f.month().cell(i).backColor == tk::colors::White)
      out.push_back(i);
  return out;
}

int focusedCell(YearFixture& f) {
  for (int i = 1; i <= 42; ++i)
    if (f.h.app.focusedControl() == &f.month().cell(i)) return i;
  return 0;
}

// Opened in May 1995 (today), "&Next", then "&Exit" or Esc on either window.
TEST(YearViewLeave, AfterAChangeOfYear) {
  struct Case {
    bool mouse, form4, esc;
    std::string title;
  };
  const Case cases[] = {
      {true, false, false, "January  1996"}, {true, true, false, "January  1996"},
      {true, false, true, "January  1996"},  {true, true, true, "January  1996"},
      {false, false, false, "May  1996"},    {false, true, false, "May  1996"},
      {false, false, true, "May  1996"},     {false, true, true, "May  1996"},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.mouse ? "mouse" : "keyboard") + (c.form4 ? " Form4" : " Form3") +
                       (c.esc ? " Esc" : " Exit");
    YearFixture f(kMay1995, c.mouse);
    f.openYearView();
    if (c.form4) f.clickOn(f.form3().button(1));
    HalfYearForm& w = *f.shownHalf();
    f.clickOn(w.button(3));
    if (c.esc) f.h.key(tk::keys::Esc);  // on the focused button
    else f.clickOn(w.button(2));
    EXPECT_EQ(f.h.app.topForm(), &f.month().form()) << what;
    EXPECT_FALSE(f.form3().form().visible() || f.form4().form().visible()) << what;
    EXPECT_EQ(f.title(), c.title) << what;
    EXPECT_EQ(f.state().holidays.computedYear(), 1996) << what;
    if (c.mouse) {
      // New Year's Day and Martin Luther King Day of 1996 (15 January).
      EXPECT_EQ(f.h.text(cellX(2), cellY(2) + 1, 3), "New") << what;
      EXPECT_EQ(f.h.text(cellX(16), cellY(16) + 1, 6), "Martin") << what;
      EXPECT_TRUE(whiteCells(f).empty()) << what;
    } else {
      // Mother's Day 1996 is 12 May; the selection is on cell 18, alone.
      int cell = f.month().cellOfDay(12);
      EXPECT_EQ(f.h.text(cellX(cell), cellY(cell) + 1, 8), "Mother's") << what;
      EXPECT_EQ(whiteCells(f), std::vector<int>{18}) << what;
      EXPECT_EQ(focusedCell(f), 18) << what;
    }
  }
}

TEST(YearViewLeave, WithoutAChangeTheMonthStays) {
  // With a mouse the month view is not redrawn at all.
  {
    YearFixture f(kMay1995, true);
    f.showMonth(1990, 9);
    auto before = f.monthPicture();
    f.openYearView();
    f.clickOn(f.form3().button(1));
    f.h.key(tk::keys::Esc);
    EXPECT_EQ(f.monthPicture(), before);
    EXPECT_EQ(f.state().curMonth, 9);
  }
  // Without one, a month that is not today's gets its selection on cell 18, as
  // after Next and Back, and the cell that was white before is grey again.
  {
    YearFixture f(kMay1995, false);
    f.showMonth(1990, 9);
    f.h.key(tk::keys::Down);
    f.h.key(tk::keys::Right);
    ASSERT_EQ(whiteCells(f), std::vector<int>{26});
    f.openYearView();
    f.h.key(tk::keys::Esc);
    EXPECT_EQ(f.title(), "September  1990");
    EXPECT_EQ(whiteCells(f), std::vector<int>{18});
    EXPECT_EQ(focusedCell(f), 18);
  }
  // In today's month the selection stays where the arrows put it.
  {
    YearFixture f(kMay1995, false);
    f.h.key(tk::keys::Up);  // from 10 May (cell 11) to 3 May
    ASSERT_EQ(whiteCells(f), std::vector<int>{4});
    auto before = f.monthPicture();
    f.h.key('Y', tk::shift::Alt);
    ASSERT_EQ(f.shownHalf(), &f.form3());
    f.h.key(tk::keys::Esc);
    EXPECT_EQ(f.monthPicture(), before);
    EXPECT_EQ(whiteCells(f), std::vector<int>{4});
  }
}

// Without a mouse, a change of year that lands on today's month shows that month
// with today as the selection (not the old year's month under the new year).
TEST(YearViewLeave, KeyboardChangeOfYearIntoTodaysMonth) {
  YearFixture f(1996y / May / 20d, false);
  f.showMonth(1995, 5);
  f.h.key(tk::keys::Down);
  f.openYearView();
  f.clickOn(f.form3().button(3));
  f.clickOn(f.form3().button(2));
  EXPECT_EQ(f.title(), "May  1996");
  int today = f.month().cellOfDay(20);
  EXPECT_EQ(whiteCells(f), std::vector<int>{today});
  EXPECT_EQ(focusedCell(f), today);
  EXPECT_EQ(f.h.cell(cellX(today) + 3, cellY(today)).fg, tk::colors::LightRed);
  EXPECT_EQ(f.state().holidays.computedYear(), 1996);
}

TEST(YearViewLeave, EscOnEveryButtonOfBothWindows) {
  for (bool form4 : {false, true})
    for (int n = 1; n <= 6; ++n) {
      YearFixture f(kMay1995);
      f.openYearView();
      if (form4) f.clickOn(f.form3().button(1));
      HalfYearForm& w = *f.shownHalf();
      ASSERT_TRUE(w.button(n).setFocus());
      f.h.key(tk::keys::Esc);
      EXPECT_EQ(f.h.app.topForm(), &f.month().form()) << form4 << " " << n;
      EXPECT_FALSE(w.form().visible()) << form4 << " " << n;
      // Other keys do nothing there.
      f.openYearView();
      if (form4) f.clickOn(f.form3().button(1));
      ASSERT_TRUE(w.button(n).setFocus());
      for (int k : {tk::keys::PgDn, tk::keys::PgUp, tk::keys::F1, tk::keys::Left, tk::keys::Down})
        f.h.key(k);
      EXPECT_EQ(f.shownHalf(), &w) << form4 << " " << n;
      EXPECT_EQ(f.state().curYear, 1995);
    }
}

// Opening clears YearViewChanged: a change on an earlier visit does not count.
TEST(YearViewLeave, OpeningClearsTheChange) {
  YearFixture f(kMay1995);
  f.showMonth(1995, 8);
  f.openYearView();
  f.clickOn(f.form3().button(3));
  f.clickClient(40, 15);  // May 1996: a zoom leaves the flag as it is
  EXPECT_TRUE(f.year().yearViewChanged());
  f.h.key(tk::keys::PgDn);  // June 1996
  f.openYearView();
  EXPECT_FALSE(f.year().yearViewChanged());
  f.h.key(tk::keys::Esc);
  EXPECT_EQ(f.title(), "June  1996");
}

// --- the keyboard's choice of a month ----------------------------------------------

// What the client area shows in reverse (white on black), run by run, blanks trimmed.
std::vector<std::string> reversed(YearFixture& f) {
  std::vector<std::string> out;
  const tk::Screen& screen = f.h.screen();
  for (int y = 1; y <= 20; ++y) {
    std::string run;
    for (int x = 1; x <= 79; ++x) {
      const tk::Cell& c = screen.at(x, y);
      bool shown = x <= 78 && c.bg == tk::colors::Black;
      if (shown) {
        EXPECT_EQ(c.fg, tk::colors::White) << x << "," << y;
        run += tk::encodeUtf8(c.ch);
      } else if (!run.empty()) {
        out.push_back(run);
        run.clear();
      }
    }
  }
  for (std::string& r : out) {
    size_t from = r.find_first_not_of(' ');
    r = from == std::string::npos ? std::string() : r.substr(from, r.find_last_not_of(' ') - from + 1);
  }
  return out;
}

// The arrows see the two windows side by side:
//   January  February March    | July     August   September
//   April    May      June     | October  November December
// The first arrow shows the choice moved from the month view's month (its place on
// the window shown), and Enter opens the month chosen, as a click on it does.
TEST(YearViewKeys, TheArrowsChooseAMonthOverBothHalvesAndEnterOpensIt) {
  namespace k = tk::keys;
  struct Case {
    const char* what;
    int curMonth;
    std::vector<int> keys;
    int chosen;
  };
  const Case cases[] = {
      {"Right from February", 2, {k::Right}, 3},
      {"Right from March to July, the other half", 3, {k::Right}, 7},
      {"back from August to March", 2, {k::Right, k::Right, k::Right, k::Left, k::Left}, 3},
      {"Down, and Up again", 2, {k::Down, k::Up}, 2},
      {"Down from June to the same place", 6, {k::Down}, 6},
      {"Left at January, Up on the top row", 1, {k::Left, k::Up}, 1},
      {"Right at September", 9, {k::Right, k::Right, k::Right, k::Right}, 9},
      {"on to December and past it", 12, {k::Right, k::Right, k::Right, k::Right, k::Down}, 12},
      {"a month of the other half starts at its place here", 8, {k::Down}, 5},
  };
  const char* names[] = {"", "January", "February", "March", "April", "May", "June",
                         "July", "August", "September", "October", "November", "December"};
  for (bool mouse : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mouse ? ", mouse" : ", keyboard"));
      YearFixture f(kMay1995, mouse);
      f.showMonth(1995, c.curMonth);
      f.h.key('Y', tk::shift::Alt);
      ASSERT_EQ(f.shownHalf(), &f.form3());
      EXPECT_EQ(reversed(f), std::vector<std::string>{});
      for (int key : c.keys) f.h.key(key);
      EXPECT_EQ(f.year().chosenMonth(), c.chosen);
      ASSERT_EQ(f.shownHalf(), c.chosen <= 6 ? &f.form3() : &f.form4());
      EXPECT_FALSE((c.chosen <= 6 ? f.form4() : f.form3()).form().visible());
      EXPECT_EQ(reversed(f), std::vector<std::string>{names[c.chosen]});
      f.h.key(k::Enter);
      EXPECT_EQ(f.shownHalf(), nullptr);
      EXPECT_EQ(f.state().curMonth, c.chosen);
      EXPECT_EQ(f.title(), std::string(names[c.chosen]) + "  1995");
      if (!mouse) {
        EXPECT_EQ(whiteCells(f).size(), 1u);
      }
      // The year view opens again without a choice.
      f.h.key('Y', tk::shift::Alt);
      EXPECT_EQ(f.year().chosenMonth(), 0);
      EXPECT_EQ(reversed(f), std::vector<std::string>{});
    }
}

// A button that takes the focus hides the choice, and the keys are the buttons' again.
TEST(YearViewKeys, TabAccessKeysAndEscWithAMonthChosen) {
  YearFixture f(kMay1995);
  f.h.key('Y', tk::shift::Alt);
  f.h.key(tk::keys::Right);  // June
  ASSERT_EQ(f.year().chosenMonth(), 6);
  f.h.key(tk::keys::Tab);
  EXPECT_EQ(f.year().chosenMonth(), 0);
  EXPECT_EQ(reversed(f), std::vector<std::string>{});
  EXPECT_NE(f.h.app.focusedControl(), nullptr);
  f.h.key(tk::keys::Right);  // June again, from May
  f.h.key('N', tk::shift::Alt);  // "&Next": the choice gone, the year on
  EXPECT_EQ(f.state().curYear, 1996);
  EXPECT_EQ(f.year().chosenMonth(), 0);
  EXPECT_EQ(reversed(f), std::vector<std::string>{});
  f.h.key(tk::keys::Right);  // June, from May
  f.h.key(tk::keys::Right);  // October, on the other window
  ASSERT_EQ(f.shownHalf(), &f.form4());
  EXPECT_EQ(reversed(f), std::vector<std::string>{"October"});
  f.h.key(tk::keys::Esc);  // back to the month view as from a button
  EXPECT_EQ(f.shownHalf(), nullptr);
  EXPECT_EQ(f.title(), "January  1996");
}

}  // namespace
}  // namespace daylo::test
