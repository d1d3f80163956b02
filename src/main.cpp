// DAYLO: reads the command line, claims the notes, then wires the real clock,
// terminal, mouse query, program directory, printer and shell together and runs the
// event loop.
#include <cstdio>
#include <string>

#include "core/mouse_driver.h"
#include "core/notes_file.h"
#include "core/startup.h"
#include "platform/console_mouse.h"
#include "platform/cups_printer.h"
#include "platform/system_clock.h"
#include "platform/user_shell.h"
#include "program/command_line.h"
#include "program/program.h"
#include "terminal/terminal_backend.h"
#include "toolkit/app.h"

int main(int argc, char** argv) {
  using namespace daylo;
  // Everything that can end the program before it starts is said before the terminal
  // is touched, so that it shows as a plain line.
  const program::CommandLine cl = program::parseCommandLine(argc, argv);
  switch (cl.action) {
    case program::CommandLine::Action::Help:
      return program::printToStandardOutput(program::usageText());
    case program::CommandLine::Action::Version:
      return program::printToStandardOutput(program::versionText());
    case program::CommandLine::Action::BadUse:
      std::fprintf(stderr, "daylo: %s\n%s", cl.error.c_str(), program::usageText().c_str());
      return program::kExitBadUse;
    case program::CommandLine::Action::Fail:
      std::fprintf(stderr, "daylo: %s\n", cl.error.c_str());
      return program::kExitFailure;
    case program::CommandLine::Action::Run:
      break;
  }
  const std::string programPath = core::currentProgramPath();
  // A second copy on the same notes, a file far too big to be notes, or a --notes
  // that names no file for notes ends here.
  core::NotesClaim claim =
      core::claimNotes(core::notesPathOf(programPath, cl.notesFile), !cl.notesFile.empty());
  if (!claim.problem.empty()) {
    std::fputs(claim.problem.c_str(), stderr);
    return program::kExitFailure;
  }

  platform::SystemClock clock;
  program::Ending ending;
  {
    std::string why;
    auto opened = tk::TerminalBackend::open(
        {.mouse = !cl.keyboard, .consoleMouse = [] { return platform::gpmAnswers(); }}, &why);
    if (!opened) {
      std::fprintf(stderr, "daylo: %s\n", why.c_str());
      return program::kExitFailure;
    }
    tk::TerminalBackend& backend = **opened;
    tk::App app(backend);
    core::MouseDriver driver([&] { return backend.hasMouse(); });
    platform::CupsPrinter printer;  // libcups is loaded only when something is printed
    platform::UserShell shell;
    program::Program calendar(app, {clock, [&] { return driver.reset(); }, programPath,
                                    cl.notesFile, cl.keyboard, &printer, &shell});
    calendar.holdNotesLock(std::move(claim.lock));
    ending = calendar.run();
  }  // the terminal is restored here, before anything is printed
  if (!ending.message.empty()) std::fputs(ending.message.c_str(), stderr);
  return ending.status;
}
