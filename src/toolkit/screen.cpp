/*
 * Turns a row of cells into UTF-8, trailing blanks included, with a wide character written once.
 */
#include "toolkit/screen.h"

#include "toolkit/text.h"

namespace daylo::tk {

std::string Screen::rowText(int y) const {
  std::string out;
  for (int x = 0; x < kWidth; ++x) {
    char32_t ch = at(x, y).ch;
    if (ch != kWideTail) out += encodeUtf8(ch);
  }
  return out;
}

}  // namespace daylo::tk
