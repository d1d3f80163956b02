// One character cell of the screen.
#pragma once

#include "toolkit/color.h"

namespace daylo::tk {

// kWideTail marks the second cell of a double-width character: the terminal draws
// nothing there, the character in the cell before covers it.
inline constexpr char32_t kWideTail = 0;

// What a cell shows where the terminal has no colour: attributes of its own.
using Marks = std::uint8_t;  // marks::Bold | marks::Underline | marks::Reverse
namespace marks {
inline constexpr Marks Bold = 1, Underline = 2, Reverse = 4;
}  // namespace marks

// The marks of a colour pair by itself: light text on a dark ground (a list's
// highlight) reversed, white text bold. A window adds the marks of its own meanings.
constexpr Marks marksOf(Color fg, Color bg) {
  bool lightBg = bg == colors::LightGrey || bg == colors::Cyan || bg == colors::LightGreen ||
                 bg == colors::LightCyan || bg == colors::Yellow;
  bool lightFg = fg == colors::LightGrey || fg == colors::White || fg == colors::Cyan ||
                 fg == colors::LightGreen || fg == colors::LightCyan || fg == colors::Yellow;
  Marks m = !lightBg && bg != colors::White && lightFg ? marks::Reverse : 0;
  return fg == colors::White ? static_cast<Marks>(m | marks::Bold) : m;
}

// Four bytes (a character needs 21 bits, a colour 4, the marks 3): a screen is 8,000 bytes.
// The colours come first in memory, where a field of a byte fits without a gap.
struct Cell {
  constexpr Cell() = default;
  constexpr Cell(char32_t c, Color f = colors::LightGrey, Color b = colors::Black, Marks m = 0)
      : fg(f), bg(b), marks(m), ch(c) {}
  Color fg : 4 = colors::LightGrey;
  Color bg : 4 = colors::Black;
  Marks marks : 3 = 0;
  char32_t ch : 21 = U' ';  // a printable Unicode character (never a control character)
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 4);

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Rect intersect(const Rect& o) const;
  bool empty() const { return w <= 0 || h <= 0; }
  Rect inset(int n) const { return {x + n, y + n, w - 2 * n, h - 2 * n}; }
  bool operator==(const Rect&) const = default;
};

inline Rect Rect::intersect(const Rect& o) const {
  int x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
  int x1 = (x + w) < (o.x + o.w) ? (x + w) : (o.x + o.w);
  int y1 = (y + h) < (o.y + o.h) ? (y + h) : (o.y + o.h);
  return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

}  // namespace daylo::tk
