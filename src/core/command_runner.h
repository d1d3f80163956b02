// The system's command interpreter, as the month view's "&Shell" needs it: started
// interactively in the program's terminal and waited for. main() gives the user's
// shell (platform/user_shell.h); tests give a fake.
#pragma once

#include "core/errors.h"

namespace daylo::core {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Runs the interpreter with no command, the terminal handed to it, and returns
  // when it has ended, however it ended. An error only when it could not be
  // started. The caller has given the terminal up (Backend::suspend) before.
  virtual Status runInteractiveShell() = 0;
};

}  // namespace daylo::core
