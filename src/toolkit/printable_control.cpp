/*
 * Holds printed text in a surface that is fitted to clientRect before each write and clipped to it
 * when drawn.
 */
#include "toolkit/printable_control.h"

namespace daylo::tk {

void PrintableControl::sync() {
  Rect in = clientRect();
  if (surface_.width() != in.w || surface_.height() != in.h) surface_.resize(in.w, in.h);
}

void PrintableControl::print(std::string_view text, bool endLine) {
  sync();
  surface_.print(text, foreColor, endLine, printBackColor, printMarks);
}

void PrintableControl::printNumber(long long n, bool endLine) {
  sync();
  surface_.printNumber(n, foreColor, endLine, printBackColor, printMarks);
}

void PrintableControl::cls() {
  sync();
  surface_.cls();
}

// Being const it cannot sync, so after a shrink the surface may still exceed the inside; the clip
// cuts it.
void PrintableControl::paintPrinted(Canvas& c) const {
  Rect in = clientRect();
  Canvas inside = c.clipped(in);
  surface_.paint(inside, {in.x, in.y}, backColor);
}

}  // namespace daylo::tk
