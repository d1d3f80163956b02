/*
 * Paints the caption's lines from the top down, each cut to the label's width before it is
 * aligned.
 */
#include "toolkit/label.h"

#include "toolkit/text_layout.h"

namespace daylo::tk {

void Label::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  std::vector<std::string> lines;
  if (wordWrap) lines = wrapText(caption(), r.w > 0 ? r.w : 1);
  else
    for (std::string_view l : splitLines(caption())) lines.emplace_back(l);
  for (int row = 0; row < r.h && row < static_cast<int>(lines.size()); ++row) {
    std::string_view line = lines[static_cast<size_t>(row)];
    line = line.substr(0, prefixForWidth(line, r.w));
    int w = displayWidth(line);
    // In a label 10 wide, a line of 4 starts 6 cells in when right-aligned and 3 when centred.
    int x = alignment == 1 ? r.x + r.w - w : alignment == 2 ? r.x + (r.w - w) / 2 : r.x;
    c.text(x, r.y + row, line, foreColor, backColor);
  }
}

}  // namespace daylo::tk
