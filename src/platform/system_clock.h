// The system's local clock.
#pragma once

#include <chrono>

#include "core/clock.h"

namespace daylo::platform {

class SystemClock final : public core::Clock {
 public:
  std::chrono::local_seconds now() const override;
};

}  // namespace daylo::platform
