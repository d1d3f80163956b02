// The text module: text is bytes, moved as they are. Its characters come from the
// UTF-8 structure alone; editing steps over whole characters and words; what the
// screen shows is glyphs, a byte that is not part of a valid, printable UTF-8
// character showing as its code page 437 glyph, so nothing reaching the screen is
// ever a control character; one function gives the glyphs' widths. Layout (lines and
// word wrap) is built on this in toolkit/text_layout.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/utf8.h"

namespace daylo::tk {

// --- a text in two pieces ------------------------------------------------------

// A text that is one piece followed by another (a text box's buffer on both sides of
// its gap); offsets run over both. Made from one string_view, it is that text.
class TextRef {
 public:
  explicit TextRef(std::string_view a, std::string_view b = {}) : a_(a), b_(b) {}

  std::size_t size() const { return a_.size() + b_.size(); }
  char operator[](std::size_t i) const { return i < a_.size() ? a_[i] : b_[i - a_.size()]; }
  // Up to `n` (at most 8) bytes from `i`, in one piece: a view into the text, or,
  // where they run over from one piece into the other, a copy that is good until the
  // next call.
  std::string_view bytes(std::size_t i, std::size_t n) const;
  std::string substr(std::size_t pos, std::size_t n) const;

 private:
  std::string_view a_, b_;
  mutable char scratch_[8] = {};
};

// --- characters --------------------------------------------------------------

// decodeUtf8 and encodeUtf8, from the core (which also needs them).
using core::decodeUtf8;
using core::encodeUtf8;

// A valid UTF-8 sequence is one character whatever it shows as (wide, zero-width, a
// code point the width table does not know, a C1 control); a byte that is not part
// of one is a character of its own. Display widths never decide where one ends.

// Bytes of the character at the start of `s` (1 for an empty `s`).
std::size_t characterLength(std::string_view s);
// The start of the character that ends at `p`, which stands between characters (0
// at 0).
std::size_t characterBefore(const TextRef& s, std::size_t p);
inline std::size_t characterBefore(std::string_view s, std::size_t p) { return characterBefore(TextRef(s), p); }
// `p` (at most the end), or the start of the character it falls inside.
std::size_t characterStart(const TextRef& s, std::size_t p);
inline std::size_t characterStart(std::string_view s, std::size_t p) { return characterStart(TextRef(s), p); }

// An ASCII letter in upper case; any other byte as it is.
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// --- editing steps -------------------------------------------------------------

// What the caret steps over: a character, or a CR LF as one.
std::size_t stepAfter(const TextRef& s, std::size_t p);
std::size_t stepBefore(const TextRef& s, std::size_t p);
// `p` (at most the end), or the start of the step it falls inside.
std::size_t stepStart(const TextRef& s, std::size_t p);

// Words, for Ctrl+Left and Ctrl+Right and a double click: runs of letters, digits,
// "_" and non-ASCII characters, runs of other signs, blanks (space, TAB) and line
// breaks.
// Ctrl+Right: past the word or signs at `p` and the blanks after them; a line break
// is a step of its own.
std::size_t wordAfter(const TextRef& s, std::size_t p);
// Ctrl+Left: back over blanks, then to the start of the word or signs before them.
std::size_t wordBefore(const TextRef& s, std::size_t p);
// The run that a double click at `p` selects ([p, p) where there is none: at an
// empty line); at the end of a line the run before it.
std::pair<std::size_t, std::size_t> wordAround(const TextRef& s, std::size_t p);

// --- glyphs and widths ---------------------------------------------------------

struct Glyph {
  char32_t ch;   // printable
  int width;     // display columns: 1 or 2 (zero-width characters are left out)
  size_t bytes;  // how many input bytes it stands for
};

// The one width function: columns of a valid code point, -1 for a control (which
// must never be sent as it is), 0 for a zero-width one. One the width table does not
// know (unassigned, or newer than the C library) takes one column, and `known`, when
// given, is set false for it.
int codePointWidth(char32_t cp, bool* known = nullptr);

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
