// A started month view on the headless screen: a fixed clock, the program in a
// temporary directory of its own (with CAL.DAT when the test gives its bytes),
// and helpers that read a day cell back as text and colours.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/notes.h"
#include "program/startup.h"
#include "core/state.h"
#include "harness.h"
#include "month/month_view.h"
#include "support/fixed_clock.h"

namespace daylo::test {

using namespace std::chrono;

// A directory that is removed with everything in it at the end of the test.
struct TempDir {
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "daylo-month-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::string{};
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One record of CAL.DAT: the day's key, the flag, the text.
inline std::string record(int y, int m, int d, char flag, std::string_view text) {
  return core::dayKey(*core::dateFromParts(y, m, d)) + flag + std::string(text);
}

inline std::string calDat(const std::vector<std::string>& records) {
  std::string out;
  for (const auto& r : records) out += r + core::kRecordEnd;
  return out;
}

inline local_seconds at(year_month_day d, int h = 0, int min = 0, int s = 0) {
  return local_days{d} + hours{h} + minutes{min} + seconds{s};
}

// Screen position of day cell i (1-42).
inline int cellX(int i) { return 2 + 10 * ((i - 1) % 7); }
inline int cellY(int i) { return 3 + 4 * ((i - 1) / 7); }
// Columns of a cell that show: the seventh column's last one lies under the frame.
inline int cellShownWidth(int i) { return (i - 1) % 7 == 6 ? 9 : 10; }

// One line of a cell as the screen shows it: the text without trailing blanks, and
// for each of its characters the foreground as a hex digit ('.' under a blank,
// whose foreground nobody sees).
struct CellLine {
  std::string text;
  std::string fg;
  bool operator==(const CellLine&) const = default;
};

// A line whose characters all have one colour.
inline CellLine line(std::string text, tk::Color fg) {
  std::string colours;
  for (char ch : text) colours += ch == ' ' ? '.' : "0123456789ABCDEF"[fg];
  return {std::move(text), std::move(colours)};
}

inline void PrintTo(const CellLine& l, std::ostream* os) { *os << "[" << l.text << "] " << l.fg; }

inline std::string show(const std::vector<CellLine>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  [" + l.text + "] " + l.fg;
  return out;
}

struct MonthFixture {
  // `calDat`: bytes of CAL.DAT beside the program; `path`: the program file
  // ("" for "<temp dir>/daylo"); `devices`: the printer and the shell of "&Print"
  // and "&Shell".
  explicit MonthFixture(year_month_day today, bool mouse = false,
                        std::optional<std::string> calDatBytes = {}, std::string path = {},
                        month::Devices devices = {})
      : MonthFixture(local_days{today}, mouse, std::move(calDatBytes), std::move(path), devices) {}
  explicit MonthFixture(local_seconds now, bool mouse = false,
                        std::optional<std::string> calDatBytes = {}, std::string path = {},
                        month::Devices devices = {})
      : clock(now), h(mouse), view(h.app, state, clock, devices) {
    if (calDatBytes) writeFile(dir.path + "/CAL.DAT", *calDatBytes);
    programPath = path.empty() ? dir.path + "/daylo" : path;
    program::startUp(state, {clock, [mouse] { return mouse ? -1 : 0; }, programPath}, view);
    h.app.compose();
  }

  // The year view's way of showing a month: holidays of the year, then the month.
  void showMonth(int y, int m) {
    state.curYear = y;
    state.curMonth = m;
    state.holidays.compute(y);
    view.drawMonth();
    view.placeSelection();
    h.app.compose();
  }

  // The visible lines of a day cell, empty trailing lines left out.
  std::vector<CellLine> cellLines(int i) {
    const tk::Screen& screen = h.screen();
    std::vector<CellLine> lines;
    for (int r = 0; r < 4; ++r) {
      CellLine l;
      for (int c = 0; c < cellShownWidth(i); ++c) {
        const tk::Cell& cell = screen.at(cellX(i) + c, cellY(i) + r);
        l.text += tk::encodeUtf8(cell.ch);
        l.fg += cell.ch == U' ' ? '.' : "0123456789ABCDEF"[cell.fg & 15];
      }
      while (!l.text.empty() && l.text.back() == ' ') {
        l.text.pop_back();
        l.fg.pop_back();
      }
      lines.push_back(l);
    }
    while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
    return lines;
  }

  // The background of every shown column of a cell when it is uniform, else -1.
  // The later day of a shared cell chosen by the keyboard, white on black in the
  // first line, does not count.
  int cellBackground(int i) { return cellBackground(h.screen(), i); }
  static int cellBackground(const tk::Screen& screen, int i) {
    int bg = screen.at(cellX(i), cellY(i)).bg;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < cellShownWidth(i); ++c) {
        const tk::Cell& cell = screen.at(cellX(i) + c, cellY(i) + r);
        if (r == 0 && isReversed(cell)) continue;
        if (cell.bg != bg) return -1;
      }
    return bg;
  }
  static bool isReversed(const tk::Cell& c) {
    return c.bg == tk::colors::Black && c.fg == tk::colors::White;
  }
  // The columns of a cell's first line drawn white on black, as "  xx" marks.
  std::string reversedColumns(int i) {
    std::string out;
    for (int c = 0; c < cellShownWidth(i); ++c)
      out += isReversed(h.screen().at(cellX(i) + c, cellY(i))) ? 'x' : ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  // Day cells (1-42) shown on screen.
  std::vector<int> visibleCells() {
    std::vector<int> out;
    for (int i = 1; i <= 42; ++i)
      if (view.cell(i).shownOnScreen()) out.push_back(i);
    return out;
  }

  // The day cells (1-35, the ones that can show) that the screen shows white; what
  // the cells' properties say does not count.
  std::vector<int> whiteCells() { return whiteCells(h.screen()); }
  static std::vector<int> whiteCells(const tk::Screen& screen) {
    std::vector<int> out;
    for (int i = 1; i <= 35; ++i)
      if (cellBackground(screen, i) == tk::colors::White) out.push_back(i);
    return out;
  }

  // The day cell that has the focus, 0 when none has.
  int focusedCell() {
    for (int i = 1; i <= 42; ++i)
      if (h.app.focusedControl() == &view.cell(i)) return i;
    return 0;
  }

  std::string title() { return h.row(0); }

  TempDir dir;
  std::string programPath;
  core::FixedClock clock;
  core::CalendarState state;
  Harness h;
  month::MonthView view;
};

}  // namespace daylo::test
