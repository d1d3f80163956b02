// The system's command interpreter, as the month view's "&Shell" needs it: started
// interactively in the program's terminal and waited for. main() gives the user's
// shell (platform/user_shell.h); tests give a fake.
#pragma once

#include <functional>

#include "core/errors.h"

namespace daylo::core {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Runs the interpreter with no command, the terminal handed to it, and returns
  // when it has ended, however it ended. An error only when it could not be
  // started. The caller has given the terminal up (Backend::suspend) before.
  //
  // A stop signal (SIGTERM, SIGHUP) that comes while the interpreter runs calls
  // `onStopSignal` at once, so that the notes are saved then rather than when the
  // user leaves the interpreter (a shutdown's SIGKILL may come first); the signal
  // is acted on as usual once the interpreter has ended.
  virtual Status runInteractiveShell(const std::function<void()>& onStopSignal) = 0;
};

}  // namespace daylo::core
