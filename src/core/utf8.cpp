/*
 * Converts between UTF-8 bytes and code points, one character per call and without kept state, so
 * a caller advances by the returned length itself.
 */
#include "core/utf8.h"

namespace daylo::core {

int decodeUtf8(std::string_view s, char32_t& cp) {
  auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int n = 0;
  char32_t c = 0;
  // The range of the second byte excludes overlong forms (E0, F0), surrogates (ED)
  // and values past U+10FFFF (F4).
  unsigned char lo = 0x80, hi = 0xBF;
  // 80 to BF are continuation bytes; C0 and C1 could only begin overlong forms of ASCII.
  if (b0 < 0xC2) return -1;
  if (b0 < 0xE0) {
    n = 2;
    c = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    n = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 < 0xF5) {
    n = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < n; ++i) {
    // Tested byte by byte, so a bad byte before the cut still gives -1: E2 28 is invalid, E2 82
    // merely incomplete.
    if (static_cast<std::size_t>(i) >= s.size()) return 0;
    auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return -1;
    // For E2 82 AC, c goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // Set only on success; 0 and -1 leave the caller's value alone.
  cp = c;
  return n;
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
    // U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace daylo::core
