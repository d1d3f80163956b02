// A command button: its caption centred, the access letter marked, the focus shown
// by a double frame (three rows or more) or by arrow marks (one row). Enter is its
// Click (no KeyDown); the blank clicks it after KeyDown and KeyPress.
#pragma once

#include "toolkit/captioned_control.h"

namespace daylo::tk {

class CommandButton : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;

  bool canFocus() const override { return true; }
  char accessKey() const override { return accessLetter(caption()); }
  void paint(Canvas& c) const override;
  bool interceptKey(const KeyEvent& k) override;
  bool handleKey(const KeyEvent& k) override;
};

}  // namespace daylo::tk
