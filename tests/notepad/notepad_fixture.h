// The day notepad on the headless screen, two ways: alone, on a month state of its
// own with a month display that counts its redraws (NotepadFixture), and inside
// the whole program, over the real month view (ProgramNotepad).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/month_display.h"
#include "core/month_layout.h"
#include "core/state.h"
#include "harness.h"
#include "month/month_fixture.h"
#include "notepad/notepad.h"
#include "program/program.h"
#include "support/fixed_clock.h"
#include "support/headless_printer.h"
#include "support/note_entries.h"

namespace daylo::test {

using namespace std::chrono;

// A month display that only counts what it is asked.
struct CountingMonth final : core::MonthDisplay {
  void drawMonth() override { ++draws; }
  void placeSelection() override { ++placements; }
  void redrawKeepingSelection() override { ++keptDraws; }
  int redraws() const { return draws + keptDraws; }
  int draws = 0, placements = 0, keptDraws = 0;
};

struct NotepadFixture {
  explicit NotepadFixture(std::string calDatBytes = {}, bool mouse = true) : h(mouse) {
    state.programDir = dir.path;
    state.notesPath = core::calDatPath(dir.path);
    state.mousePresent = mouse;
    writeFile(state.notesPath, calDatBytes);
    state.notes.load(state.notesPath);
    showMonth(1996, 7);
  }
  // The month that OpenNotepad takes its day from, as DrawMonth leaves it.
  void showMonth(int y, int m) {
    state.curYear = y;
    state.curMonth = m;
    core::MonthLayout l = core::monthLayout(y, m, state.monthLength).valueOr({});
    state.firstWeekday = l.firstWeekday;
    state.daysInMonth = l.days;
  }
  // OpenNotepad for day `day` of the month.
  void open(int day) {
    notepad.openNotepad(state.firstWeekday + day - 1);
    h.run();
  }
  notepad::Notepad& np() { return notepad; }
  std::string text() { return notepad.noteText().text(); }
  // "Only for current year?" and "Display Note?" as Y/N, e.g. "YN".
  std::string options() {
    std::string out;
    out += notepad.option(5).value() ? 'Y' : notepad.option(6).value() ? 'N' : '-';
    out += notepad.option(7).value() ? 'Y' : notepad.option(8).value() ? 'N' : '-';
    return out;
  }
  std::string caption() { return notepad.form().caption(); }
  bool shown() { return notepad.form().visible(); }
  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const auto& e : entries(state.notes)) out.push_back(e.record);
    return out;
  }
  void click(tk::CommandButton& b) {
    tk::Rect r = b.screenRect();
    h.click(r.x + r.w / 2, r.y + r.h / 2);
  }
  void typeText(std::string_view s) { h.type(s); }

  TempDir dir;
  Harness h;
  core::CalendarState state;
  CountingMonth month;
  tk::HeadlessPrinter printer;
  notepad::Notepad notepad{h.app, state, month, &printer};
};

}  // namespace daylo::test

namespace daylo::test {

// The whole program on the headless screen, started on `today` at noon, with a
// printer that records.
struct ProgramNotepad {
  // `files`: what the file window sees (the machine's own disk when null).
  explicit ProgramNotepad(year_month_day today, bool mouse, std::optional<std::string> calDatBytes = {},
                          const core::FileSystem* files = nullptr)
      : clock(at(today, 12)), h(mouse),
        program(h.app, {clock, [mouse] { return mouse ? -1 : 0; }, dir.path + "/daylo", {}, false, &printer,
                        nullptr, files}) {
    if (calDatBytes) writeFile(dir.path + "/CAL.DAT", *calDatBytes);
    program.startUp();
    h.app.compose();
  }
  notepad::Notepad& np() { return program.notepad(); }
  month::MonthView& month() { return program.monthView(); }
  core::CalendarState& state() { return program.state(); }
  std::string caption() { return np().form().caption(); }
  bool notepadOnTop() { return h.app.topForm() == &np().form(); }
  std::string saved() { return readFile(dir.path + "/CAL.DAT"); }
  void clickOn(const tk::Control& c) {
    tk::Rect r = c.screenRect();
    h.click(r.x + r.w / 2, r.y + r.h / 2);
  }
  // The day cells (1-35) the screen shows white.
  std::vector<int> whiteCells() { return MonthFixture::whiteCells(h.screen()); }
  // Line `row` of day cell i as the screen shows it (its first ten columns).
  std::string cellRow(int i, int row) { return h.text(cellX(i), cellY(i) + row, 10); }

  TempDir dir;
  core::FixedClock clock;
  Harness h;
  tk::HeadlessPrinter printer;
  program::Program program;
};

}  // namespace daylo::test
