#include "toolkit/label.h"

#include "toolkit/text.h"

namespace daylo::tk {

void Label::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  std::string_view rest = caption;
  for (int row = 0; row < r.h && !rest.empty(); ++row) {
    size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      size_t skip = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
      rest.remove_prefix(end + skip);
    }
    line = line.substr(0, prefixForWidth(line, r.w));
    int w = displayWidth(line);
    int x = alignment == 1 ? r.x + r.w - w : alignment == 2 ? r.x + (r.w - w) / 2 : r.x;
    c.text(x, r.y + row, line, foreColor, backColor);
  }
}

}  // namespace daylo::tk
