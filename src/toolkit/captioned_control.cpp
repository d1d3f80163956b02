/*
 * Splits a caption into the text shown and the byte offset of its access letter; key lookup and
 * drawing both go through showCaption, so they agree on the letter.
 */
#include "toolkit/captioned_control.h"

#include "toolkit/text.h"

namespace daylo::tk {

ShownCaption showCaption(std::string_view caption) {
  ShownCaption out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A lone "&" at the end marks nothing and stays as text. "A&&B&c" becomes "A&Bc" with accessAt
    // 3.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.accessAt == std::string::npos) out.accessAt = out.text.size();
    }
    out.text += caption[i];
  }
  return out;
}

char accessLetter(std::string_view caption) {
  ShownCaption s = showCaption(caption);
  if (s.accessAt == std::string::npos) return 0;
  return upperAscii(s.text[s.accessAt]);
}

int drawCaption(Canvas& c, int x, int y, int width, std::string_view caption, Color fg, Color bg,
                bool markAccess, Color accessFg) {
  ShownCaption s = showCaption(caption);
  size_t fit = prefixForWidth(s.text, width > 0 ? width : 0);
  std::string_view shown = std::string_view(s.text).substr(0, fit);
  int end = c.text(x, y, shown, fg, bg);
  // npos is the largest size_t, so this also fails when no letter is marked.
  if (markAccess && s.accessAt < fit) {
    int ax = x + displayWidth(shown.substr(0, s.accessAt));
    std::string_view letter = shown.substr(s.accessAt, decodeGlyph(shown.substr(s.accessAt)).bytes);
    c.text(ax, y, letter, accessFg, bg);
  }
  return end - x;
}

}  // namespace daylo::tk
