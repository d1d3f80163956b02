#include "toolkit/text.h"

#include <cwchar>
#include <locale.h>

#include "toolkit/cp437.h"

namespace daylo::tk {

namespace {

Glyph byteGlyph(std::string_view s) {
  return {cp437Glyph(static_cast<std::uint8_t>(s[0])), 1, 1};
}

// Width of a valid code point, or -1 for a control, which must not be sent as it is.
// One the width table does not know (unassigned, or newer than the C library) takes
// one column.
int codePointWidth(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return -1;  // C0 and C1 controls
  if (cp < 0x7F) return 1;
  // Widths come from a UTF-8 locale of their own, whatever the program's locale is
  // (in the "C" locale wcwidth calls every non-ASCII character unprintable).
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  locale_t old = utf8 ? ::uselocale(utf8) : locale_t{};
  int w = ::wcwidth(static_cast<wchar_t>(cp));
  if (utf8) ::uselocale(old);
  return w < 0 ? 1 : w;
}

}  // namespace

Glyph decodeGlyph(std::string_view s) {
  auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x20 || b0 == 0x7F) return byteGlyph(s);
  char32_t cp = 0;
  int len = decodeUtf8(s, cp);
  if (len <= 0) return byteGlyph(s);  // invalid or cut short
  int w = codePointWidth(cp);
  if (w < 0) return byteGlyph(s);
  return {cp, w, static_cast<size_t>(len)};
}

int displayWidth(std::string_view s) {
  int w = 0;
  forEachGlyph(s, [&](const Glyph& g) { w += g.width; });
  return w;
}

size_t prefixForWidth(std::string_view s, int columns) {
  size_t used = 0;
  int w = 0;
  while (used < s.size()) {
    Glyph g = decodeGlyph(s.substr(used));
    if (w + g.width > columns) break;
    w += g.width;
    used += g.bytes;
  }
  return used;
}

size_t suffixForWidth(std::string_view s, int columns) {
  size_t from = s.size();
  int w = 0;
  while (from > 0) {
    size_t before = characterBefore(s, from);
    int cw = displayWidth(s.substr(before, from - before));
    if (w + cw > columns) break;
    w += cw;
    from = before;
  }
  return from;
}

std::string fitKeepingEnd(std::string_view s, int columns) {
  if (displayWidth(s) <= columns) return std::string(s);
  if (columns < 1) return {};
  return "\u2026" + std::string(s.substr(suffixForWidth(s, columns - 1)));
}

}  // namespace daylo::tk
