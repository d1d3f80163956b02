#include "toolkit/command_button.h"

#include "toolkit/cp437.h"
#include "toolkit/text.h"

namespace daylo::tk {

ShownCaption showCaption(std::string_view caption) {
  ShownCaption out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.accessAt == std::string::npos) out.accessAt = out.text.size();
    }
    out.text += caption[i];
  }
  return out;
}

char CommandButton::accessKey() const {
  ShownCaption s = showCaption(caption);
  if (s.accessAt == std::string::npos) return 0;
  char ch = s.text[s.accessAt];
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

void CommandButton::paint(Canvas& c) const {
  Rect r = screenRect();
  bool focus = hasFocus();
  Color fg = enabled ? foreColor : colors::DarkGrey;
  c.fill(r, U' ', fg, backColor);
  ShownCaption s = showCaption(caption);
  int textRow = r.y + (r.h - 1) / 2;
  // Inside the frame, or between the two marks of a one-row button.
  size_t fit = prefixForWidth(s.text, r.w > 2 ? r.w - 2 : 0);
  std::string_view shown = std::string_view(s.text).substr(0, fit);
  int x = r.x + (r.w - displayWidth(shown)) / 2;
  if (r.h >= 3) {
    c.frame(r, fg, backColor, focus);
  } else if (focus) {
    c.put(r.x, textRow, U'\u25BA', fg, backColor);
    c.put(r.x + r.w - 1, textRow, U'\u25C4', fg, backColor);
  } else {
    c.put(r.x, textRow, U'<', fg, backColor);
    c.put(r.x + r.w - 1, textRow, U'>', fg, backColor);
  }
  c.text(x, textRow, shown, fg, backColor);
  if (s.accessAt < fit && enabled) {
    int ax = x + displayWidth(shown.substr(0, s.accessAt));
    std::string_view letter = shown.substr(s.accessAt, decodeGlyph(shown.substr(s.accessAt)).bytes);
    c.text(ax, textRow, letter, colors::White, backColor);
  }
}

bool CommandButton::handleKey(const KeyEvent& k) {
  if (k.code == keys::Space && k.shift == 0) {
    click();
    return true;
  }
  return false;
}

}  // namespace daylo::tk
