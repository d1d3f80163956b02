// A frame: a one-cell border in ForeColor with the caption in its top line; a
// container whose inside holds its controls.
#pragma once

#include "toolkit/captioned_control.h"

namespace daylo::tk {

class Frame : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
  Rect clientRect() const override;
  void paint(Canvas& c) const override;
};

}  // namespace daylo::tk
