// What ncurses writes to paint given screens: the yardstick of the bytes DAYLO sends
// to a terminal of each type (terminal_types_bench.py). It paints the first screen of
// its file, waits for a key, paints the second, waits for a key and ends.
//
//   paint_cells FILE
//
// FILE holds screens of text lines, one cell a word "CODEPOINT:FG:BG:MARKS" (code point
// in hex; FG and BG the terminal's colour numbers, -1 for none; MARKS a sum of
// 1 bold, 2 reverse, 4 underline), a screen's lines ended by an empty line.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Cell {
  wchar_t ch = L' ';
  int fg = -1, bg = -1, marks = 0;
};
using Screen = std::vector<std::vector<Cell>>;

std::vector<Screen> readScreens(const char* path) {
  std::ifstream in(path);
  std::vector<Screen> screens(1);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!screens.back().empty()) screens.emplace_back();
      continue;
    }
    std::istringstream words(line);
    std::vector<Cell> row;
    for (std::string w; words >> w;) {
      Cell c;
      unsigned cp = 0;
      if (std::sscanf(w.c_str(), "%x:%d:%d:%d", &cp, &c.fg, &c.bg, &c.marks) == 4)
        c.ch = static_cast<wchar_t>(cp);
      row.push_back(c);
    }
    screens.back().push_back(std::move(row));
  }
  if (screens.back().empty()) screens.pop_back();
  return screens;
}

void paint(const Screen& s, std::map<std::pair<int, int>, int>& pairs) {
  for (int y = 0; y < static_cast<int>(s.size()) && y < LINES; ++y) {
    for (int x = 0; x < static_cast<int>(s[y].size()) && x < COLS; ++x) {
      const Cell& c = s[y][x];
      attr_t a = A_NORMAL;
      if (c.marks & 1) a |= A_BOLD;
      if (c.marks & 2) a |= A_REVERSE;
      if (c.marks & 4) a |= A_UNDERLINE;
      int pair = 0;
      if (has_colors() && (c.fg >= 0 || c.bg >= 0)) {
        auto key = std::make_pair(c.fg, c.bg);
        auto it = pairs.find(key);
        if (it == pairs.end()) {
          int n = static_cast<int>(pairs.size()) + 1;
          init_pair(static_cast<short>(n), static_cast<short>(c.fg), static_cast<short>(c.bg));
          it = pairs.emplace(key, n).first;
        }
        pair = it->second;
      }
      wchar_t text[2] = {c.ch, L'\0'};
      cchar_t cc;
      setcchar(&cc, text, a, static_cast<short>(pair), nullptr);
      mvadd_wch(y, x, &cc);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: paint_cells FILE\n", stderr);
    return 2;
  }
  std::vector<Screen> screens = readScreens(argv[1]);
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
  curs_set(0);
  std::map<std::pair<int, int>, int> pairs;
  for (const Screen& s : screens) {
    paint(s, pairs);
    refresh();
    getch();
  }
  endwin();
  return 0;
}
