#include "toolkit/text.h"

#include <cwchar>
#include <locale.h>

#include "toolkit/cp437.h"

namespace daylo::tk {

namespace {

Glyph byteGlyph(std::string_view s) {
  return {cp437Glyph(static_cast<std::uint8_t>(s[0])), 1, 1};
}

// Width of a valid code point, or -1 when it must not be sent as it is.
int codePointWidth(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return -1;  // C0 and C1 controls
  if (cp < 0x7F) return 1;
  // Widths come from a UTF-8 locale of their own, whatever the program's locale is
  // (in the "C" locale wcwidth calls every non-ASCII character unprintable).
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  locale_t old = utf8 ? ::uselocale(utf8) : locale_t{};
  int w = ::wcwidth(static_cast<wchar_t>(cp));
  if (utf8) ::uselocale(old);
  return w;
}

}  // namespace

Glyph decodeGlyph(std::string_view s) {
  auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x80) {
    if (b0 < 0x20 || b0 == 0x7F) return byteGlyph(s);
    return {static_cast<char32_t>(b0), 1, 1};
  }
  size_t len;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; }
  else return byteGlyph(s);
  if (s.size() < len) return byteGlyph(s);
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<std::uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return byteGlyph(s);
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return byteGlyph(s);
  int w = codePointWidth(cp);
  if (w < 0) return byteGlyph(s);
  return {cp, w, len};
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

std::string encodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace daylo::tk
