// What the terminal description (terminfo) of TERM says, asked before the terminal
// is taken: nothing is written to the terminal.
#pragma once

#include <string>

namespace daylo::tk {

// Why the terminal named by TERM cannot show the calendar ("TERM is not set",
// "unknown terminal type 'xyz'", "the terminal 'dumb' cannot place the cursor"), or
// "" when it can. `fd` is the terminal.
std::string terminalTypeProblem(int fd);

}  // namespace daylo::tk
