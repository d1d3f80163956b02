// The practical floor of a month view in a terminal: the least an ncursesw program
// does to show a 7x6 month grid on an 80x25 screen and, on a key, the next month.
// terminal_bench.py measures DAYLO against it; it is built with the same compiler,
// flags and runtime, so the difference is what DAYLO itself costs.
//
// It shows the month of today's date (faketime fixes it in the benchmark), today's
// number in colour. Esc or q quits; any other key shows the next month.
#include <curses.h>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using namespace std::chrono;

constexpr int kCellWidth = 10, kCellHeight = 3;
constexpr int kLeft = 4, kTop = 2;  // top left corner of the frame
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void drawMonth(year_month shown, year_month_day today) {
  erase();
  char title[32];
  int n = std::snprintf(title, sizeof title, "%s %d", kMonthNames[unsigned(shown.month()) - 1],
                        int(shown.year()));
  mvaddstr(0, (COLS - n) / 2, title);
  for (int d = 0; d < 7; ++d) mvaddstr(1, kLeft + 1 + d * kCellWidth + 6, kDayNames[d]);

  // The frame round the grid.
  int right = kLeft + 1 + 7 * kCellWidth, bottom = kTop + 1 + 6 * kCellHeight;
  mvaddch(kTop, kLeft, ACS_ULCORNER);
  mvhline(kTop, kLeft + 1, ACS_HLINE, right - kLeft - 1);
  mvaddch(kTop, right, ACS_URCORNER);
  mvvline(kTop + 1, kLeft, ACS_VLINE, bottom - kTop - 1);
  mvvline(kTop + 1, right, ACS_VLINE, bottom - kTop - 1);
  mvaddch(bottom, kLeft, ACS_LLCORNER);
  mvhline(bottom, kLeft + 1, ACS_HLINE, right - kLeft - 1);
  mvaddch(bottom, right, ACS_LRCORNER);

  // Day d of the month in cell (first weekday + d - 1), its number at the cell's right.
  int first = int(weekday{sys_days{shown / 1}}.c_encoding());
  unsigned last = unsigned((shown / last_spec{}).day());
  for (unsigned d = 1; d <= last; ++d) {
    int cell = first + int(d) - 1;
    int y = kTop + 1 + (cell / 7) * kCellHeight, x = kLeft + 1 + (cell % 7) * kCellWidth;
    bool isToday = year_month_day{shown / day{d}} == today;
    if (isToday) attron(COLOR_PAIR(1) | A_BOLD);
    mvprintw(y, x + 6, "%3u", d);
    if (isToday) attroff(COLOR_PAIR(1) | A_BOLD);
  }
  move(LINES - 1, 0);
  refresh();
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  if (initscr() == nullptr) return 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors() && start_color() == OK) init_pair(1, COLOR_RED, COLOR_BLACK);

  year_month_day today{floor<days>(system_clock::now())};
  year_month shown = today.year() / today.month();
  for (;;) {
    drawMonth(shown, today);
    int key = getch();
    if (key == 27 || key == 'q' || key == ERR) break;
    shown += months{1};
  }
  endwin();
  return 0;
}
