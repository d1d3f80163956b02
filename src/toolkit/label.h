// A label: text in ForeColor on BackColor, left-aligned, centred or right-aligned,
// one line per line of its caption (CR, LF or CR LF), cut at its edges, or with
// WordWrap its lines wrapped at blanks to its width. Setting a new caption raises
// Change.
#pragma once

#include "toolkit/captioned_control.h"

namespace daylo::tk {

class Label : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
  int alignment = 0;  // 0 left, 1 right, 2 centre
  bool wordWrap = false;
  void paint(Canvas& c) const override;

 protected:
  void captionChanged() override { raiseChange(); }
};

}  // namespace daylo::tk
