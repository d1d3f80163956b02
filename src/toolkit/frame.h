// A frame: a one-cell border in ForeColor with the caption in its top line; a
// container whose inside holds its controls.
#pragma once

#include "toolkit/control.h"

namespace daylo::tk {

class Frame : public Control {
 public:
  explicit Frame(std::string name) : Control(std::move(name)) {}
  std::string caption;
  Rect clientRect() const override;
  void paint(Canvas& c) const override;
};

}  // namespace daylo::tk
