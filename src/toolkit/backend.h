// What the event loop needs of a display and input device. Two implementations:
// HeadlessBackend (tests) and TerminalBackend (the real terminal).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "toolkit/cell.h"
#include "toolkit/event.h"
#include "toolkit/screen.h"

namespace daylo::tk {

using Millis = std::chrono::milliseconds;

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen. Only what differs from the last call need reach the device.
  virtual void present(const Screen& screen) = 0;

  // Where the text cursor is shown; nullopt hides it.
  virtual void setCursor(std::optional<Point> p) = 0;

  // Next input event, waiting at most `timeout`; nullopt when it ran out.
  virtual std::optional<Event> waitEvent(Millis timeout) = 0;

  // Monotonic time since the backend started (virtual in tests).
  virtual Millis now() = 0;

  // Whether a pointing device is available (decided once, when the backend starts).
  virtual bool hasMouse() const = 0;

  // True once no more input can come (a test's script has run out). The event
  // loops then return. The terminal reports a closed terminal as Event::terminate().
  virtual bool closed() const { return false; }

  // Hands the terminal to another program and takes it back (the shell command).
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // A message box opens with `text`. The terminal has nothing more to do than show
  // the screen; a backend that keeps a record of what was said (the tests') keeps it.
  virtual void messageShown(std::string_view /*text*/) {}
};

}  // namespace daylo::tk
