// DAYLO: wires the real clock, terminal, mouse query and program directory
// together, then runs the event loop.
#include <cstdio>
#include <optional>
#include <string>

#include "core/startup.h"
#include "mouse/mouse_driver.h"
#include "program/program.h"
#include "toolkit/app.h"
#include "toolkit/terminal_backend.h"

int main() {
  using namespace daylo;
  core::SystemClock clock;
  std::optional<std::string> exitLine;
  {
    auto opened = tk::TerminalBackend::open();
    if (!opened) {
      std::fprintf(stderr, "daylo: %s: DAYLO runs in a terminal.\n",
                   std::string(opened.error().text()).c_str());
      return 1;
    }
    tk::TerminalBackend& backend = **opened;
    tk::App app(backend);
    mouse::MouseDriver driver([&] { return backend.hasMouse(); });
    program::Program calendar(app, {clock, [&] { return driver.reset(); }, core::currentProgramPath()});
    // The terminal went away or the program was told to stop: save as Quit does,
    // without a message box (the terminal may be gone).
    app.onTerminate = [&] { exitLine = calendar.terminateSave(); };
    calendar.startUp();
    app.run();
  }
  if (exitLine) std::fputs(exitLine->c_str(), stderr);
  return 0;
}
