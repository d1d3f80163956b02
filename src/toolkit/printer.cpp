/*
 * Paints a form alone onto a private screen, reads the cells back as text lines and prints them in
 * order.
 */
#include "toolkit/printer.h"

#include "toolkit/canvas.h"
#include "toolkit/form.h"
#include "toolkit/text.h"

namespace daylo::tk {

std::vector<std::string> formImage(const Form& form) {
  Screen screen;
  screen.fill(Cell{U' ', form.foreColor, form.backColor});
  Canvas canvas(screen, Canvas::kScreenRect);
  // Painted as if it were shown, whatever its state: the image is the form's own.
  form.paintImage(canvas);
  // Only the part on the screen counts: a form 20 wide at column 70 gives lines of at most 10
  // columns.
  Rect r = form.screenRect().intersect(Canvas::kScreenRect);
  std::vector<std::string> lines;
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::string line;
    for (int x = r.x; x < r.x + r.w; ++x) {
      char32_t ch = screen.at(x, y).ch;
      // The character before a tail already fills both columns.
      if (ch != kWideTail) line += encodeUtf8(ch);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

core::Status printForm(core::Printer& printer, const Form& form) {
  for (const std::string& line : formImage(form))
    if (core::Status s = printer.print(line); !s.ok()) return s;
  return {};
}

}  // namespace daylo::tk
