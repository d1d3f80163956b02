// The month view on the real terminal, today drawn in a colour of the probe's
// choosing (given as its PC number, 0-15), for tests/terminal/test_marks.py: where
// the terminal shows no colour, today keeps its mark whatever its colour. The notes
// are the CAL.DAT beside PROGRAM_PATH; Esc quits.
//
//   month_marks_probe PROGRAM_PATH TODAY_COLOUR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "month/month_view.h"
#include "platform/system_clock.h"
#include "program/startup.h"
#include "terminal/terminal_backend.h"
#include "toolkit/app.h"

int main(int argc, char** argv) {
  using namespace daylo;
  int colour = argc == 3 ? std::atoi(argv[2]) : -1;
  if (colour < 0 || colour > 15) {
    std::fputs("usage: month_marks_probe PROGRAM_PATH TODAY_COLOUR\n", stderr);
    return 2;
  }
  std::string why;
  auto opened = tk::TerminalBackend::open({.mouse = false, .consoleMouse = {}}, &why);
  if (!opened) {
    std::fprintf(stderr, "month_marks_probe: %s\n", why.c_str());
    return 1;
  }
  tk::App app(**opened);
  platform::SystemClock clock;
  core::CalendarState state;
  month::MonthView view(app, state, clock);
  view.palette.today.color = static_cast<tk::Color>(colour);
  program::startUp(state, {clock, [] { return 0; }, argv[1]}, view);
  app.run();
  return 0;
}
