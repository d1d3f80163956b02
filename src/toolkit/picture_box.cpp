#include "toolkit/picture_box.h"

namespace daylo::tk {

void PictureBox::sync() {
  Rect in = clientRect();
  if (surface_.width() != in.w || surface_.height() != in.h) surface_.resize(in.w, in.h);
}

void PictureBox::print(std::string_view text, bool endLine) {
  sync();
  surface_.print(text, foreColor, endLine);
}

void PictureBox::printNumber(long long n, bool endLine) {
  sync();
  surface_.printNumber(n, foreColor, endLine);
}

void PictureBox::cls() {
  sync();
  surface_.cls();
}

void PictureBox::copyPropertiesFrom(const PictureBox& o) {
  left = o.left;
  top = o.top;
  width = o.width;
  height = o.height;
  tabIndex = o.tabIndex;
  tabStop = o.tabStop;
  enabled = o.enabled;
  backColor = o.backColor;
  foreColor = o.foreColor;
  borderStyle = o.borderStyle;
  visible_ = false;
}

Rect PictureBox::clientRect() const {
  Rect r = screenRect();
  if (borderStyle != 0) return {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  return r;
}

void PictureBox::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  if (borderStyle != 0) c.frame(r, foreColor, backColor);
  Rect in = clientRect();
  Canvas inside = c.clipped(in);
  // Printed text shows even before the first print sized the surface.
  surface_.paint(inside, {in.x, in.y}, backColor);
}

}  // namespace daylo::tk
