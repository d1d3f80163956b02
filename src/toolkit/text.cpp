/*
 * Finds where characters, caret steps and words begin and end in UTF-8 bytes, and how many columns
 * the text takes on screen. The boundary functions work on a TextRef, so they read a text split in
 * two pieces through bytes() without joining it. Each layer rests on the one below: words move by
 * steps, steps move by characters or a CR LF pair, and characters come from decodeUtf8 alone. The
 * width functions go through decodeGlyph, which turns control and invalid bytes into code page 437
 * glyphs.
 */
#include "toolkit/text.h"

#include <algorithm>
#include <cwchar>
#include <locale.h>

#include "toolkit/cp437.h"

namespace daylo::tk {

// --- a text in two pieces ------------------------------------------------------

std::string_view TextRef::bytes(std::size_t i, std::size_t n) const {
  // Cut first to the scratch size and to what is left of the text, so the copying loop below stays
  // inside both. With 5 bytes in the first piece, bytes(4, 4) copies one byte from it and up to
  // three from the second.
  n = std::min({n, sizeof scratch_, size() - std::min(i, size())});
  if (i + n <= a_.size()) return a_.substr(i, n);
  if (i >= a_.size()) return b_.substr(i - a_.size(), n);
  for (std::size_t k = 0; k < n; ++k) scratch_[k] = (*this)[i + k];
  return {scratch_, n};
}

std::string TextRef::substr(std::size_t pos, std::size_t n) const {
  pos = std::min(pos, size());
  n = std::min(n, size() - pos);
  std::string out;
  out.reserve(n);
  if (pos < a_.size()) out.append(a_.substr(pos, n));
  // When `pos` lies in the second piece `out` is still empty, so the offset is pos - a_.size();
  // otherwise the first piece was used up and the offset comes to 0.
  if (out.size() < n) out.append(b_.substr(pos + out.size() - a_.size(), n - out.size()));
  return out;
}

// --- characters ----------------------------------------------------------------

std::size_t characterLength(std::string_view s) {
  if (s.empty()) return 1;
  char32_t cp = 0;
  int n = decodeUtf8(s, cp);
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

// A valid sequence cannot begin with a continuation byte, so one that ends at `p`
// is the character there; no other character can straddle its first byte.
std::size_t characterBefore(const TextRef& s, std::size_t p) {
  if (p == 0) return 0;
  p = std::min(p, s.size());
  // The length must be exactly `k`: a shorter character there ends before `p`. When none fits, the
  // byte before `p` stands alone.
  for (std::size_t k = 2; k <= 4 && k <= p; ++k)
    if (characterLength(s.bytes(p - k, k)) == k) return p - k;
  return p - 1;
}

std::size_t characterStart(const TextRef& s, std::size_t p) {
  p = std::min(p, s.size());
  // Looks for a character that begins `k` bytes back and reaches beyond `p`. For a three-byte
  // character at 10, p = 12 gives 10 (length 3 > 2), while p = 13 stays, being its end.
  for (std::size_t k = 1; k <= 3 && k <= p; ++k)
    if (characterLength(s.bytes(p - k, 4)) > k) return p - k;
  return p;
}

// --- editing steps -------------------------------------------------------------

namespace {

bool crLfAt(const TextRef& s, std::size_t p) { return p + 1 < s.size() && s[p] == '\r' && s[p + 1] == '\n'; }

enum class Kind { Break, Blank, Word, Other };

Kind kindOf(char ch) {
  auto b = static_cast<unsigned char>(ch);
  if (b == '\r' || b == '\n') return Kind::Break;
  if (b == ' ' || b == '\t') return Kind::Blank;
  // Bytes from 0x80 up count as word bytes, so the first byte of a non-ASCII character is enough
  // to classify it.
  if (b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
      (b >= 'A' && b <= 'Z'))
    return Kind::Word;
  return Kind::Other;
}

}  // namespace

std::size_t stepAfter(const TextRef& s, std::size_t p) {
  if (p >= s.size()) return s.size();
  if (crLfAt(s, p)) return p + 2;
  return p + characterLength(s.bytes(p, 4));
}

std::size_t stepBefore(const TextRef& s, std::size_t p) {
  if (p == 0) return 0;
  if (p >= 2 && crLfAt(s, p - 2)) return p - 2;
  return characterBefore(s, p);
}

std::size_t stepStart(const TextRef& s, std::size_t p) {
  p = characterStart(s, p);
  if (p > 0 && crLfAt(s, p - 1)) --p;
  return p;
}

std::size_t wordAfter(const TextRef& s, std::size_t p) {
  if (p >= s.size()) return s.size();
  Kind k = kindOf(s[p]);
  if (k == Kind::Break) return stepAfter(s, p);
  // From a blank only the second loop runs. In "ab  cd", 0 leads to 4; in "ab, cd", 0 leads to 2,
  // since the comma is a run of its own.
  if (k != Kind::Blank)
    while (p < s.size() && kindOf(s[p]) == k) p = stepAfter(s, p);
  while (p < s.size() && kindOf(s[p]) == Kind::Blank) p = stepAfter(s, p);
  return p;
}

std::size_t wordBefore(const TextRef& s, std::size_t p) {
  std::size_t q = p;
  while (q > 0 && kindOf(s[stepBefore(s, q)]) == Kind::Blank) q = stepBefore(s, q);
  if (q == 0) return 0;
  Kind k = kindOf(s[stepBefore(s, q)]);
  // Blanks already crossed end the move at the start of their line; the break itself is crossed
  // only when `p` stood right after it. In "a\r\n  b", 5 leads to 3 and 3 leads to 1.
  if (k == Kind::Break) return q == p ? stepBefore(s, q) : q;
  while (q > 0 && kindOf(s[stepBefore(s, q)]) == k) q = stepBefore(s, q);
  return q;
}

std::pair<std::size_t, std::size_t> wordAround(const TextRef& s, std::size_t p) {
  auto atBreak = [&](std::size_t at) { return at >= s.size() || kindOf(s[at]) == Kind::Break; };
  // At a break or the end of the text, the step before is tried instead; if that is a break too,
  // the line is empty and the result is {p, p}.
  if (atBreak(p) && p > 0 && kindOf(s[stepBefore(s, p)]) != Kind::Break) p = stepBefore(s, p);
  if (atBreak(p)) return {p, p};
  Kind k = kindOf(s[p]);
  std::size_t b = p, e = p;
  while (b > 0 && kindOf(s[stepBefore(s, b)]) == k) b = stepBefore(s, b);
  while (e < s.size() && kindOf(s[e]) == k) e = stepAfter(s, e);
  return {b, e};
}

// --- glyphs and widths ---------------------------------------------------------

namespace {

Glyph byteGlyph(std::string_view s) {
  return {cp437Glyph(static_cast<std::uint8_t>(s[0])), 1, 1};
}

}  // namespace

int codePointWidth(char32_t cp, bool* known) {
  if (known) *known = true;
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return -1;  // C0 and C1 controls
  if (cp < 0x7F) return 1;
  // Latin-1 and the Latin extensions up to the combining accents: one column each,
  // as the C library says, without a look-up (a report prints thousands of them).
  if (cp < 0x300) return 1;
  // Widths come from a UTF-8 locale of their own, whatever the program's locale is
  // (in the "C" locale wcwidth calls every non-ASCII character unprintable).
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  // uselocale changes the calling thread only, and the old locale is put back right after the
  // call. If the UTF-8 locale could not be made, wcwidth runs in the current one.
  locale_t old = utf8 ? ::uselocale(utf8) : locale_t{};
  int w = ::wcwidth(static_cast<wchar_t>(cp));
  if (utf8) ::uselocale(old);
  if (w < 0 && known) *known = false;
  return w < 0 ? 1 : w;
}

Glyph decodeGlyph(std::string_view s) {
  auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x20 || b0 == 0x7F) return byteGlyph(s);
  char32_t cp = 0;
  int len = decodeUtf8(s, cp);
  if (len <= 0) return byteGlyph(s);  // invalid or cut short
  int w = codePointWidth(cp);
  // Only the first byte of a C1 control is used up here; the second, a lone continuation byte,
  // becomes a glyph on the next call.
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
    // Zero-width characters still pass when the columns are full, so accents stay with their
    // letter. A wide one does not fit a single remaining column: two wide characters in 3 columns
    // give only the first.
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
    // Measured as a string, not as one glyph, because a C1 control is one character but shows as
    // two glyphs.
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
  // One column is kept for the ellipsis: "abcdef" in 4 columns becomes "…def".
  return "\u2026" + std::string(s.substr(suffixForWidth(s, columns - 1)));
}

}  // namespace daylo::tk
