// Turning stored bytes into what the screen shows. Text is decoded as UTF-8; a byte
// that is not part of a valid, printable UTF-8 character shows as its code page 437
// glyph, so nothing reaching the screen is ever a control character.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/text_layout.h"

namespace daylo::tk {

struct Glyph {
  char32_t ch;   // printable
  int width;     // display columns: 1 or 2 (zero-width characters are left out)
  size_t bytes;  // how many input bytes it stands for
};

// Decodes one glyph at the start of `s` (not empty). A zero-width character
// gives width 0: callers skip it. A glyph is at most one character (text_layout.h);
// a C1 control, one character, shows as the glyphs of its two bytes.
Glyph decodeGlyph(std::string_view s);

// Calls f(Glyph) for each shown glyph of `s` (control bytes included, as glyphs).
template <class F>
void forEachGlyph(std::string_view s, F&& f) {
  while (!s.empty()) {
    Glyph g = decodeGlyph(s);
    s.remove_prefix(g.bytes);
    if (g.width > 0) f(g);
  }
}

// Display columns of `s` shown on one line.
int displayWidth(std::string_view s);

// Length in bytes of the longest prefix of `s` that fits `columns`, never cutting
// a character.
size_t prefixForWidth(std::string_view s, int columns);

// Offset of the longest suffix of `s` that fits `columns`, never cutting a character.
size_t suffixForWidth(std::string_view s, int columns);

// `s` when it fits `columns`, else "…" and as much of its end as fits beside it: for
// paths, whose end tells them apart.
std::string fitKeepingEnd(std::string_view s, int columns);

}  // namespace daylo::tk
