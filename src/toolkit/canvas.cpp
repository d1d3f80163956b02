// Compiled for speed (-O2): every cell of every frame is drawn through here.

#include "toolkit/canvas.h"

#include <algorithm>

#include "toolkit/cp437.h"
#include "toolkit/text.h"

namespace daylo::tk {

void Canvas::put(int x, int y, char32_t ch, Color fg, Color bg, Marks extra) {
  if (!clip_.contains({x, y})) return;
  Cell& c = screen_.at(x, y);
  // Overwriting half of a wide character blanks its other half.
  if (ch != kWideTail && c.ch == kWideTail && x > 0) screen_.at(x - 1, y).ch = U' ';
  if (c.ch != kWideTail && x + 1 < Screen::kWidth && screen_.at(x + 1, y).ch == kWideTail)
    screen_.at(x + 1, y).ch = U' ';
  c = Cell{ch, fg, bg, static_cast<Marks>(marksOf(fg, bg) | marks_ | extra)};
}

void Canvas::fill(Rect r, char32_t ch, Color fg, Color bg) {
  Rect a = r.intersect(clip_);
  if (a.empty()) return;
  for (int y = a.y; y < a.y + a.h; ++y) {
    if (ch == kWideTail) {
      for (int x = a.x; x < a.x + a.w; ++x) put(x, y, ch, fg, bg);
      continue;
    }
    // As put() cell by cell: only a wide character across either end loses its other half.
    int end = a.x + a.w;
    if (a.x > 0 && screen_.at(a.x, y).ch == kWideTail) screen_.at(a.x - 1, y).ch = U' ';
    if (end < Screen::kWidth && screen_.at(end, y).ch == kWideTail) screen_.at(end, y).ch = U' ';
    Cell* row = &screen_.at(a.x, y);
    std::fill(row, row + a.w, Cell{ch, fg, bg, static_cast<Marks>(marksOf(fg, bg) | marks_)});
  }
}

int Canvas::text(int x, int y, std::string_view bytes, Color fg, Color bg) {
  forEachGlyph(bytes, [&](const Glyph& g) {
    if (g.width == 2) {
      // A wide character is drawn only when both of its columns are visible.
      if (clip_.contains({x, y}) && clip_.contains({x + 1, y})) {
        put(x, y, g.ch, fg, bg);
        put(x + 1, y, kWideTail, fg, bg);
      } else {
        put(x, y, U' ', fg, bg);
        put(x + 1, y, U' ', fg, bg);
      }
    } else {
      put(x, y, g.ch, fg, bg);
    }
    x += g.width;
  });
  return x;
}

void Canvas::frame(Rect r, Color fg, Color bg, bool twin) {
  if (r.w < 2 || r.h < 2) return;
  char32_t h = twin ? box::HH : box::H, v = twin ? box::VV : box::V;
  int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
  for (int x = r.x + 1; x < x1; ++x) {
    put(x, r.y, h, fg, bg);
    put(x, y1, h, fg, bg);
  }
  for (int y = r.y + 1; y < y1; ++y) {
    put(r.x, y, v, fg, bg);
    put(x1, y, v, fg, bg);
  }
  put(r.x, r.y, twin ? box::TLL : box::TL, fg, bg);
  put(x1, r.y, twin ? box::TRR : box::TR, fg, bg);
  put(r.x, y1, twin ? box::BLL : box::BL, fg, bg);
  put(x1, y1, twin ? box::BRR : box::BR, fg, bg);
}

void Canvas::caption(Rect r, std::string_view caption, Color fg, Color bg) {
  if (caption.empty() || r.w < 4) return;
  size_t fit = prefixForWidth(caption, r.w - 4);
  std::string_view shown = caption.substr(0, fit);
  int w = displayWidth(shown) + 2;
  int x = r.x + (r.w - w) / 2;
  put(x, r.y, U' ', fg, bg);
  int end = text(x + 1, r.y, shown, fg, bg);
  put(end, r.y, U' ', fg, bg);
}

}  // namespace daylo::tk
