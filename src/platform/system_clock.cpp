/*
 * Takes whole seconds from the real-time clock, dropping the nanoseconds, and converts them to
 * local time.
 */
#include "platform/system_clock.h"

#include <time.h>

#include "core/dates.h"

namespace daylo::platform {

std::chrono::local_seconds SystemClock::now() const {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return core::localTimeOf(ts.tv_sec);
}

}  // namespace daylo::platform
