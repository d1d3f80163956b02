/*
 * Draws a box with its printed text, which clientRect keeps inside the border when there is one.
 */
#include "toolkit/picture_box.h"

namespace daylo::tk {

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
  marks = o.marks;
  borderStyle = o.borderStyle;
  visible_ = false;
}

Rect PictureBox::clientRect() const {
  Rect r = screenRect();
  if (borderStyle != BorderStyle::none) return r.inset(1);
  return r;
}

void PictureBox::paint(Canvas& c) const {
  Rect r = screenRect();
  // Covers the whole rectangle, so the frame and the text must come after it.
  c.fill(r, U' ', foreColor, backColor);
  if (borderStyle != BorderStyle::none) c.frame(r, foreColor, backColor);
  paintPrinted(c);
}

}  // namespace daylo::tk
