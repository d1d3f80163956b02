/*
 * Draws a command button and turns its two keys into click(). The look depends on height and
 * focus, while the caption is placed the same way in each case.
 */
#include "toolkit/command_button.h"

#include "toolkit/cp437.h"
#include "toolkit/text.h"

namespace daylo::tk {

void CommandButton::paint(Canvas& c) const {
  Rect r = screenRect();
  bool focus = hasFocus();
  Color fg = enabled ? foreColor : colors::DarkGrey;
  c.fill(r, U' ', fg, backColor);
  int textRow = r.y + (r.h - 1) / 2;
  // Inside the frame, or between the two marks of a one-row button.
  int room = r.w > 2 ? r.w - 2 : 0;
  std::string shownText = showCaption(caption()).text;
  // Measured after the cut to `room`, so the centring below uses the width really drawn: "OK" in a
  // button 10 wide starts at column (10 - 2) / 2 = 4.
  int w = displayWidth(std::string_view(shownText).substr(0, prefixForWidth(shownText, room)));
  if (r.h >= 3) {
    c.frame(r, fg, backColor, focus);
  } else if (focus) {
    c.put(r.x, textRow, U'\u25BA', fg, backColor);
    c.put(r.x + r.w - 1, textRow, U'\u25C4', fg, backColor);
  } else {
    c.put(r.x, textRow, U'<', fg, backColor);
    c.put(r.x + r.w - 1, textRow, U'>', fg, backColor);
  }
  drawCaption(c, r.x + (r.w - w) / 2, textRow, room, caption(), fg, backColor, enabled);
}

bool CommandButton::interceptKey(const KeyEvent& k) {
  // False for Enter with a shift bit lets the key go on to KeyDown.
  if (k.code != keys::Enter || k.shift != 0) return false;
  click();
  return true;
}

bool CommandButton::handleKey(const KeyEvent& k) {
  if (k.code != keys::Space || k.shift != 0) return false;
  click();
  return true;
}

}  // namespace daylo::tk
