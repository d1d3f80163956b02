// Compiled for speed (-O2): every cell of every frame is printed through here.

#include "toolkit/print_surface.h"

#include <string>

#include "toolkit/text_layout.h"

namespace daylo::tk {

void PrintSurface::resize(int w, int h) {
  w = w > 0 ? w : 0;
  h = h > 0 ? h : 0;
  // What was printed stays where it still fits.
  std::vector<Printed> cells(static_cast<size_t>(w * h));
  for (int y = 0; y < h && y < h_; ++y)
    for (int x = 0; x < w && x < w_; ++x) cells[static_cast<size_t>(y * w + x)] = cells_[idx(x, y)];
  // A wide character whose second half no longer fits is blanked.
  if (w > 0 && w < w_)
    for (int y = 0; y < h && y < h_; ++y)
      if (cells[static_cast<size_t>(y * w + w - 1)].ch != kWideTail &&
          cells_[idx(w, y)].ch == kWideTail)
        cells[static_cast<size_t>(y * w + w - 1)].ch = U' ';
  w_ = w;
  h_ = h;
  cells_ = std::move(cells);
}

void PrintSurface::put(int x, int y, char32_t ch, Color fg, std::optional<Color> bg, Marks marks) {
  if (!inside(x, y)) return;
  Printed& p = cells_[idx(x, y)];
  // Overwriting half of a wide character blanks its other half.
  if (ch != kWideTail && p.ch == kWideTail && x > 0) cells_[idx(x - 1, y)].ch = U' ';
  if (p.ch != kWideTail && x + 1 < w_ && cells_[idx(x + 1, y)].ch == kWideTail)
    cells_[idx(x + 1, y)].ch = U' ';
  p = Printed::of(ch, fg, bg, marks);
}

void PrintSurface::newLine() {
  currentX = 0;
  ++currentY;
}

void PrintSurface::print(std::string_view text, Color fg, bool endLine, std::optional<Color> bg,
                         Marks marks) {
  size_t i = 0;
  while (i < text.size()) {
    if (size_t br = lineBreakAt(text, i)) {
      newLine();
      i += br;
      continue;
    }
    if (text[i] == '\t') {
      currentX = (currentX / 8 + 1) * 8;
      ++i;
      continue;
    }
    Glyph g = decodeGlyph(text.substr(i));
    i += g.bytes;
    if (g.width == 0) continue;
    if (g.width == 2) {
      if (currentX >= 0 && currentX + 1 < w_) {
        put(currentX, currentY, g.ch, fg, bg, marks);
        put(currentX + 1, currentY, kWideTail, fg, bg, marks);
      } else {  // half of it would be outside: blank the half that is inside
        put(currentX, currentY, U' ', fg, bg, marks);
        put(currentX + 1, currentY, U' ', fg, bg, marks);
      }
    } else {
      put(currentX, currentY, g.ch, fg, bg, marks);
    }
    currentX += g.width;
  }
  if (endLine) newLine();
}

std::string numberText(long long n) {
  return (n < 0 ? std::string() : std::string(" ")) + std::to_string(n);
}

void PrintSurface::printNumber(long long n, Color fg, bool endLine, std::optional<Color> bg,
                               Marks marks) {
  print(numberText(n) + " ", fg, endLine, bg, marks);
}

void PrintSurface::cls() {
  for (auto& p : cells_) p = Printed{};
  currentX = currentY = 0;
}

void PrintSurface::paint(Canvas& c, Point origin, Color bg) const {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Printed& p = cells_[idx(x, y)];
      Point at{origin.x + x, origin.y + y};
      char32_t ch = p.ch;
      // A wide character cut by the clip shows as blanks, never as one half.
      bool head = ch != kWideTail && x + 1 < w_ && cells_[idx(x + 1, y)].ch == kWideTail;
      if (head && !c.clip().contains({at.x + 1, at.y})) ch = U' ';
      if (ch == kWideTail && !c.clip().contains({at.x - 1, at.y})) ch = U' ';
      c.put(at.x, at.y, ch, static_cast<Color>(p.fg), p.backOr(bg), p.marks);
    }
}

}  // namespace daylo::tk
