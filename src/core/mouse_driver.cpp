/*
 * Keeps the first answer; an empty query means no mouse.
 */
#include "core/mouse_driver.h"

namespace daylo::core {

int MouseDriver::reset() {
  if (!known_) {
    present_ = query_ && query_();
    known_ = true;
  }
  return present_ ? -1 : 0;
}

}  // namespace daylo::core
