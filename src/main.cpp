// DAYLO: wires the real clock, terminal, mouse query and program directory
// together, then runs the event loop.
#include <cstdio>
#include <string>

#include "core/startup.h"
#include "mouse/mouse_driver.h"
#include "program/program.h"
#include "toolkit/app.h"
#include "toolkit/terminal_backend.h"

int main() {
  using namespace daylo;
  core::SystemClock clock;
  program::Ending ending;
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
    ending = calendar.run();
  }  // the terminal is restored here, before anything is printed
  if (!ending.message.empty()) std::fputs(ending.message.c_str(), stderr);
  return ending.status;
}
