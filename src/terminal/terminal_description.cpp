#include "terminal/terminal_description.h"

#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// term.h defines a macro for every capability name (lines, columns, bell, ...): it is
// kept to this file.
#include <term.h>

#include "core/errors.h"

namespace daylo::tk {

std::string terminalTypeProblem(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  const std::string name = core::printable(term);
  int status = 0;
  // With a status to fill in, setupterm only reads the description; it prints nothing.
  if (setupterm(term, fd, &status) != OK) return "unknown terminal type '" + name + "'";
  const char* cup = tigetstr("cup");
  bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
  del_curterm(cur_term);
  if (!addressable) return "the terminal '" + name + "' cannot place the cursor";
  return {};
}

}  // namespace daylo::tk
