// The printing model of forms and picture boxes: text printed at CurrentX/CurrentY
// in ForeColor stays until Cls, whether the owner is shown, hidden or covered.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/canvas.h"

namespace daylo::tk {

class PrintSurface {
 public:
  void resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  int currentX = 0;
  int currentY = 0;

  // Prints text: CR (with a following LF) or LF starts a new line, TAB moves to
  // the next multiple of 8, other bytes show as glyphs. With `endLine` the print
  // position moves to column 0 of the next row afterwards (no ";" in the print).
  // Nothing scrolls; what falls outside is clipped. The text is on `bg`, or on the
  // owner's background when none is given.
  // The text carries `marks` besides those of its colours.
  void print(std::string_view text, Color fg, bool endLine = true,
             std::optional<Color> bg = std::nullopt, Marks marks = 0);
  // A number prints with a leading blank (or minus sign) and one trailing blank.
  void printNumber(long long n, Color fg, bool endLine = true,
                   std::optional<Color> bg = std::nullopt, Marks marks = 0);
  void newLine();
  // Clears everything and resets the print position.
  void cls();

  // The printed character of a cell (a blank where nothing was printed, also
  // outside the surface).
  char32_t charAt(int x, int y) const { return inside(x, y) ? cells_[idx(x, y)].ch : U' '; }
  Color colorAt(int x, int y) const { return inside(x, y) ? cells_[idx(x, y)].fg : 0; }

  // Draws the surface at `origin` on the canvas with background `bg` (where the
  // text was not printed on a background of its own).
  void paint(Canvas& c, Point origin, Color bg) const;

 private:
  // Eight bytes: the background only where one was printed.
  struct Printed {
    char32_t ch : 21 = U' ';
    char32_t fg : 4 = 0;
    char32_t hasBg : 1 = 0;
    char32_t bg : 4 = 0;
    Marks marks = 0;
    static Printed of(char32_t ch, Color fg, std::optional<Color> bg, Marks marks) {
      return {ch, fg, bg.has_value(), bg.value_or(0), marks};
    }
    Color backOr(Color otherwise) const { return hasBg ? static_cast<Color>(bg) : otherwise; }
  };
  size_t idx(int x, int y) const { return static_cast<size_t>(y * w_ + x); }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  void put(int x, int y, char32_t ch, Color fg, std::optional<Color> bg, Marks marks);

  int w_ = 0, h_ = 0;
  std::vector<Printed> cells_;
};

// The text of a number as printed: leading blank or minus, then the digits.
std::string numberText(long long n);

}  // namespace daylo::tk
