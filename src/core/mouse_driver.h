// Whether a pointing device is there. The question goes to the platform once; a
// "no" is final, so later calls do nothing.
#pragma once

#include <functional>

namespace daylo::core {

class MouseDriver {
 public:
  // `platformQuery` answers whether a mouse is installed (on a terminal: whether
  // the terminal reports mouse events).
  explicit MouseDriver(std::function<bool()> platformQuery) : query_(std::move(platformQuery)) {}

  // Reset and status: -1 when a mouse is installed, 0 when not.
  int reset();

 private:
  std::function<bool()> query_;
  bool known_ = false;
  bool present_ = false;
};

}  // namespace daylo::core
