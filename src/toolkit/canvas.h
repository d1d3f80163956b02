// Drawing into the screen through a clip rectangle, in screen coordinates.
#pragma once

#include <string_view>

#include "toolkit/screen.h"

namespace daylo::tk {

class Canvas {
 public:
  Canvas(Screen& screen, Rect clip, Marks marks = 0)
      : screen_(screen), clip_(clip.intersect(kScreenRect)), marks_(marks) {}

  Canvas clipped(Rect r) const { return Canvas(screen_, clip_.intersect(r), marks_); }
  // The same canvas, every cell drawn with `m` besides the marks of its colours.
  Canvas marked(Marks m) const { return Canvas(screen_, clip_, static_cast<Marks>(marks_ | m)); }
  const Rect& clip() const { return clip_; }

  // A cell gets the marks of its colours (marksOf), the canvas's and `extra`.
  void put(int x, int y, char32_t ch, Color fg, Color bg, Marks extra = 0);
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
  Marks marks_ = 0;
};

}  // namespace daylo::tk
