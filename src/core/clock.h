// The wall clock, injected so that tests can fix the date.
#pragma once

#include <chrono>

namespace daylo::core {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::local_seconds now() const = 0;  // local date and time
};

}  // namespace daylo::core
