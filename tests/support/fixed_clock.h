// A clock that shows one fixed moment.
#pragma once

#include <chrono>

#include "core/clock.h"

namespace daylo::core {

// A clock that shows one fixed moment.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::chrono::local_seconds t) : t_(t) {}
  explicit FixedClock(std::chrono::year_month_day d)
      : t_(std::chrono::local_days{d}) {}
  std::chrono::local_seconds now() const override { return t_; }
  void set(std::chrono::local_seconds t) { t_ = t; }

 private:
  std::chrono::local_seconds t_;
};

}  // namespace daylo::core
