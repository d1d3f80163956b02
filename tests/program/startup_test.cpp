#include "program/startup.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "month/month_fixture.h"
#include "platform/system_clock.h"
#include "support/fixed_clock.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

// A stand-in for the month view that records each start-up step with what the
// state held then.
struct RecordingWindow final {
  explicit RecordingWindow(const core::CalendarState& s) : state(s) {}

  struct Step {
    std::string name;
    int curMonth, curYear, todayDay, firstWeekday, daysInMonth, notes, holidayYear;
    bool mouse;
    std::string programDir;
  };
  void note(const char* name) {
    steps.push_back({name, state.curMonth, state.curYear, state.todayDay, state.firstWeekday,
                     state.daysInMonth, state.notes.count(), state.holidays.computedYear(),
                     state.mousePresent, state.programDir});
  }
  const Step& step(const std::string& name) const {
    for (const Step& s : steps)
      if (s.name == name) return s;
    static const Step none{};
    ADD_FAILURE() << "no step " << name;
    return none;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Step& s : steps) out.push_back(s.name);
    return out;
  }

  void clearScreen() { note("clearScreen"); }
  void setBlankDesktop() { note("setBlankDesktop"); }
  void maximize() { note("maximize"); }
  void printTitle() { note("printTitle"); }
  void printWeekdayHeader() { note("printWeekdayHeader"); }
  void createDayCells() { note("createDayCells"); }
  void drawMonth() { note("drawMonth"); }
  void placeSelection() { note("placeSelection"); }

  const core::CalendarState& state;
  std::vector<Step> steps;
};

TEST(StartUp, StepsInOrderEachWithWhatTheEarlierOnesSet) {
  TempDir dir;
  writeFile(dir.path + "/CAL.DAT", calDat({record(2000, 2, 14, '*', "Roses"), record(2000, 3, 1, '@', "x")}));
  core::FixedClock clock(2000y / February / 29d);
  core::CalendarState state;
  state.curMonth = 7;  // whatever was there before is replaced
  RecordingWindow w(state);
  int mouseCalls = 0;
  program::startUp(state, {clock, [&] { ++mouseCalls; return -1; }, dir.path + "/daylo"}, w);

  EXPECT_EQ(w.names(), (std::vector<std::string>{"clearScreen", "setBlankDesktop", "maximize",
                                                 "printTitle", "printWeekdayHeader", "createDayCells",
                                                 "drawMonth", "placeSelection"}));
  EXPECT_EQ(mouseCalls, 1);
  // The title is printed for today's month with the notes already loaded.
  const auto& title = w.step("printTitle");
  EXPECT_EQ(title.curMonth, 2);
  EXPECT_EQ(title.curYear, 2000);
  EXPECT_EQ(title.todayDay, 29);
  EXPECT_EQ(title.notes, 2);
  EXPECT_TRUE(title.mouse);
  EXPECT_EQ(title.programDir, dir.path);
  // 1 February 2000 is a Tuesday; the month's layout, leap day included, is set
  // after the title and before the header.
  EXPECT_EQ(w.step("printTitle").daysInMonth, 31);  // the state's default, not yet set
  const auto& header = w.step("printWeekdayHeader");
  EXPECT_EQ(header.firstWeekday, 3);
  EXPECT_EQ(header.daysInMonth, 29);
  EXPECT_EQ(w.step("createDayCells").daysInMonth, 29);
  EXPECT_EQ(w.step("createDayCells").holidayYear, 0);
  EXPECT_EQ(w.step("drawMonth").holidayYear, 2000);
  EXPECT_EQ(state.monthLength,
            (std::array<int, 13>{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}));
  EXPECT_EQ(state.holidays.label(2, 2), "Groundhog\rDay");   // fixed
  EXPECT_EQ(state.holidays.label(2, 21), "President's\rDay");  // computed for 2000
}

TEST(StartUp, MouseAnswer) {
  for (auto [answer, present] : {std::pair{-1, true}, {0, false}, {1, true}}) {
    core::FixedClock clock(2000y / February / 29d);
    core::CalendarState state;
    RecordingWindow w(state);
    program::startUp(state, {clock, [a = answer] { return a; }, "/nonexistent-daylo-dir/daylo"}, w);
    EXPECT_EQ(state.mousePresent, present) << answer;
  }
}

TEST(StartUp, ClockOutsideTheRangeShowsTheNearestEndWithNoToday) {
  struct Case {
    local_seconds now;
    int month, year;
  };
  const Case cases[] = {
      {local_days{1700y / June / 15d}, 1, 1753},
      {local_days{1752y / December / 31d} + hours{23} + minutes{59}, 1, 1753},
      {local_days{2079y / January / 1d}, 12, 2078},
      {local_days{2100y / March / 1d}, 12, 2078},
  };
  for (const Case& c : cases) {
    core::FixedClock clock(c.now);
    core::CalendarState state;
    RecordingWindow w(state);
    program::startUp(state, {clock, [] { return 0; }, "/nonexistent-daylo-dir/daylo"}, w);
    EXPECT_EQ(state.curMonth, c.month) << c.year;
    EXPECT_EQ(state.curYear, c.year);
    EXPECT_EQ(state.todayDay, 0);
    EXPECT_EQ(state.holidays.computedYear(), c.year);
    EXPECT_EQ(state.firstWeekday, c.month == 1 ? 2 : 5);  // 1 Jan 1753 Monday, 1 Dec 2078 Thursday
    EXPECT_EQ(state.daysInMonth, 31);
  }
}

// The system clock is read in whole seconds: a clock set beyond what 64 bits of
// nanoseconds hold (before 1678, after 2261) still gives its own year, and start-up
// then shows the nearest end of the range.
TEST(StartUp, FarClocksGiveTheNearestEnd) {
  struct Case {
    year_month_day date;
    int month, year;
  };
  const Case cases[] = {
      {1600y / June / 15d, 1, 1753},     {1677y / June / 15d, 1, 1753},
      {2262y / June / 15d, 12, 2078},    {2500y / June / 15d, 12, 2078},
      {9999y / December / 31d, 12, 2078},
  };
  for (const Case& c : cases) {
    auto t = static_cast<std::time_t>(sys_seconds{sys_days{c.date}}.time_since_epoch().count()) + 12 * 3600;
    local_seconds local = core::localTimeOf(t);
    EXPECT_EQ(year_month_day{floor<days>(local)}.year(), c.date.year()) << static_cast<int>(c.date.year());
    core::FixedClock clock(local);
    core::CalendarState state;
    RecordingWindow w(state);
    program::startUp(state, {clock, [] { return 0; }, "/nonexistent-daylo-dir/daylo"}, w);
    EXPECT_EQ(state.curMonth, c.month) << static_cast<int>(c.date.year());
    EXPECT_EQ(state.curYear, c.year) << static_cast<int>(c.date.year());
    EXPECT_EQ(state.todayDay, 0) << static_cast<int>(c.date.year());
  }
  // Beyond every calendar: the year 1 or 9999.
  const std::time_t far = std::numeric_limits<std::time_t>::max();
  EXPECT_EQ(year_month_day{floor<days>(core::localTimeOf(far))}.year(), 9999y);
  EXPECT_EQ(year_month_day{floor<days>(core::localTimeOf(-far))}.year(), 1y);
  // And the system clock is read through it (a midnight in between is allowed for).
  auto apart = platform::SystemClock().now() - core::localTimeOf(std::time(nullptr));
  EXPECT_LE(std::chrono::abs(apart), seconds{2});
}

// Start-up on the real month view.

TEST(StartUpScreen, LeapDay2000) {
  for (bool mouse : {false, true}) {
    MonthFixture f(2000y / February / 29d, mouse);
    EXPECT_EQ(f.title(), std::string(29, ' ') + "February  2000" + std::string(37, ' '));
    std::vector<int> visible;
    for (int i = 3; i <= 31; ++i) visible.push_back(i);
    EXPECT_EQ(f.visibleCells(), visible);
    EXPECT_EQ(f.cellLines(31), (std::vector<CellLine>{line("   29", tk::colors::LightRed)}));
    EXPECT_EQ(f.focusedCell(), 31);
    EXPECT_EQ(f.whiteCells(), mouse ? std::vector<int>{} : std::vector<int>{31});
    EXPECT_EQ(f.state.daysInMonth, 29);
    EXPECT_EQ(f.state.monthLength[2], 28);
    EXPECT_EQ(f.state.todayDay, 29);
    // Maximised over a blank black desktop, the only window.
    EXPECT_EQ(f.view.form().windowState(), tk::WindowState::maximized);
    EXPECT_EQ(f.view.form().screenRect(), (tk::Rect{0, 0, 80, 25}));
    EXPECT_EQ(f.h.app.desktopChar, U' ');
    EXPECT_EQ(f.h.app.desktopBackColor, tk::colors::Black);
    EXPECT_EQ(f.h.app.topForm(), &f.view.form());
  }
}

TEST(StartUpScreen, MonthLengthOfFebruaryStays28) {
  MonthFixture f(2000y / February / 29d);
  for (auto [y, days] : {std::pair{2000, 29}, {2001, 28}, {1900, 28}, {2004, 29}, {1800, 28}}) {
    f.showMonth(y, 2);
    EXPECT_EQ(f.state.daysInMonth, days) << y;
    EXPECT_EQ(f.state.monthLength[2], 28) << y;
  }
}

TEST(StartUpScreen, NoCalDatShowsHolidaysAndNoNotes) {
  MonthFixture f(1996y / July / 1d);
  ASSERT_FALSE(std::filesystem::exists(f.dir.path + "/CAL.DAT"));
  EXPECT_EQ(f.state.notes.count(), 0);
  EXPECT_TRUE(f.h.backend.messages().empty());
  EXPECT_EQ(f.h.app.topForm(), &f.view.form());
  // 4 July 1996 in cell 5, in light blue.
  EXPECT_EQ(f.cellLines(5), (std::vector<CellLine>{line("    4", 9), line("Independ-", 9), line("ence Day", 9)}));
  for (int i : f.visibleCells())
    for (const CellLine& l : f.cellLines(i)) EXPECT_EQ(l.fg.find('B'), std::string::npos) << i;
}

TEST(StartUpScreen, NotesBesideTheProgramAreShown) {
  MonthFixture f(1996y / July / 1d, true, calDat({record(1996, 7, 9, '*', "Dentist at nine")}));
  EXPECT_EQ(f.cellLines(10), (std::vector<CellLine>{line("    9", 11), line("Dentist", 8), line("at", 8),
                                                     line("nine", 8)}));
}

TEST(StartUpScreen, ClockOutsideTheRange) {
  struct Case {
    year_month_day now;
    const char* title;
    int firstCell, lastCell;
  };
  const Case cases[] = {
      {1700y / January / 1d, "January  1753", 2, 32},
      {2100y / December / 31d, "December  2078", 5, 35},
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.title) + (mouse ? ", mouse" : ", keyboard"));
      MonthFixture f(c.now, mouse);
      EXPECT_NE(f.title().find(c.title), std::string::npos) << f.title();
      EXPECT_EQ(f.visibleCells().front(), c.firstCell);
      EXPECT_EQ(f.visibleCells().back(), c.lastCell);
      for (int i : f.visibleCells())
        for (const CellLine& l : f.cellLines(i)) EXPECT_EQ(l.fg.find('C'), std::string::npos) << i;
      EXPECT_TRUE(f.h.backend.messages().empty());
      // Without a mouse the keyboard user still has a selection, where the focus is;
      // with one the focus is in the grid too (not on a button that Enter presses).
      EXPECT_EQ(f.whiteCells(), mouse ? std::vector<int>{} : std::vector<int>{18});
      EXPECT_EQ(f.focusedCell(), 18);
      // The keys reach the grid: away from the end of the range and back.
      bool first = c.title[0] == 'J';
      f.h.key(first ? tk::keys::PgDn : tk::keys::PgUp);
      EXPECT_EQ(f.title().find(c.title), std::string::npos) << f.title();
      f.h.key(first ? tk::keys::PgUp : tk::keys::PgDn);
      EXPECT_NE(f.title().find(c.title), std::string::npos) << f.title();
    }
  }
}

TEST(StartUpScreen, ProgramInTheRootDirectory) {
  MonthFixture f(2000y / February / 29d, true, std::nullopt, "/daylo");
  EXPECT_EQ(f.state.programDir, "");
  EXPECT_EQ(f.state.notesPath, "/CAL.DAT");
}

}  // namespace
}  // namespace daylo::test
