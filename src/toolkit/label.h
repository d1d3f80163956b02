// A label: text in ForeColor on BackColor, left-aligned, centred or right-aligned,
// one line per line of its caption (CR, LF or CR LF), cut at its edges.
#pragma once

#include "toolkit/control.h"

namespace daylo::tk {

class Label : public Control {
 public:
  explicit Label(std::string name, std::string caption = {})
      : Control(std::move(name)), caption(std::move(caption)) {}
  std::string caption;
  int alignment = 0;  // 0 left, 1 right, 2 centre
  char accessKey() const override { return 0; }
  void paint(Canvas& c) const override;
};

}  // namespace daylo::tk
