#include "toolkit/frame.h"

namespace daylo::tk {

Rect Frame::clientRect() const {
  Rect r = screenRect();
  return {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
}

void Frame::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  c.frame(r, foreColor, backColor);
  c.caption(r, caption, foreColor, backColor);
}

}  // namespace daylo::tk
