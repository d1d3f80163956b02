// The day notepad inside the whole program, over the real month view, on the
// headless screen.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "harness.h"
#include "month/month_fixture.h"
#include "program/program.h"
#include "support/fixed_clock.h"
#include "support/headless_printer.h"
#include "support/note_entries.h"

namespace daylo::test {

// The whole program on the headless screen, started on `today` at noon, with a
// printer that records.
struct ProgramNotepad {
  // `files`: what the file window sees (the machine's own disk when null).
  explicit ProgramNotepad(year_month_day today, bool mouse, std::optional<std::string> calDatBytes = {},
                          const core::FileSystem* files = nullptr)
      : clock(at(today, 12)), h(mouse),
        program(h.app, {clock, [mouse] { return mouse ? -1 : 0; }, dir.path + "/daylo", {}, &printer,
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
