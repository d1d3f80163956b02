// The user's shell in DAYLO's own terminal, for the month view's "&Shell".
//
// The shell is SHELL, else the login shell of the password database, else /bin/sh,
// started with no arguments (it is interactive because its input is the terminal).
// It runs in a process group of its own that is given the terminal; when it ends,
// however it ends (exit, a signal, killed), the terminal is taken back. A shell that
// is stopped is continued: nothing else could bring it back while DAYLO waits.
// While waiting DAYLO ignores SIGINT and SIGQUIT (a Ctrl+C in the shell is the
// shell's). SIGHUP and SIGTERM are taken in by a signalfd meanwhile: the first one
// calls the caller's onStopSignal at once (the notes are saved), and each is raised
// again once the shell has ended, for its handler to act on. The shell gets the
// terminal as its standard input, output and error, every signal at its default
// and none blocked, and no other descriptor of DAYLO's.
#pragma once

#include <string>

#include "core/command_runner.h"

namespace daylo::platform {

class UserShell final : public core::CommandRunner {
 public:
  core::Status runInteractiveShell(const std::function<void()>& onStopSignal) override;
};

// Which shell runs: `shellVariable` (SHELL) unless it is null or empty, else
// `loginShell` unless it is null or empty, else /bin/sh.
std::string chooseShell(const char* shellVariable, const char* loginShell);

}  // namespace daylo::platform
