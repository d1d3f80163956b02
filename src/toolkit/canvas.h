// Drawing into the screen through a clip rectangle, in screen coordinates.
#pragma once

#include <string_view>

#include "toolkit/screen.h"

namespace daylo::tk {

class Canvas {
 public:
  Canvas(Screen& screen, Rect clip) : screen_(screen), clip_(clip.intersect(kScreenRect)) {}

  Canvas clipped(Rect r) const { return Canvas(screen_, clip_.intersect(r)); }
  const Rect& clip() const { return clip_; }

  void put(int x, int y, char32_t ch, Color fg, Color bg);
  void fill(Rect r, char32_t ch, Color fg, Color bg);
  // Draws bytes as glyphs from (x, y) on one line; returns the column after the text.
  int text(int x, int y, std::string_view bytes, Color fg, Color bg);
  // A one-cell frame; `twin` draws double lines.
  void frame(Rect r, Color fg, Color bg, bool twin = false);
  // Caption centred in the top line of `r`, with one blank on each side.
  void caption(Rect r, std::string_view caption, Color fg, Color bg);

  static constexpr Rect kScreenRect{0, 0, Screen::kWidth, Screen::kHeight};

 private:
  Screen& screen_;
  Rect clip_;
};

}  // namespace daylo::tk
