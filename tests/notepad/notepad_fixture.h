// The day notepad on the headless screen alone, on a month state of its own with a
// month display that counts its redraws.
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
