/*
 * Draws the box first, then the caption over its top line; controls get the inside.
 */
#include "toolkit/frame.h"

namespace daylo::tk {

Rect Frame::clientRect() const {
  return screenRect().inset(1);
}

void Frame::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  c.frame(r, foreColor, backColor);
  c.caption(r, caption(), foreColor, backColor);
}

}  // namespace daylo::tk
