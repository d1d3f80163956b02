// A picture box: a rectangle with its own printed text (the printing model of
// forms), optionally bordered. It can take the focus.
#pragma once

#include "toolkit/border_style.h"
#include "toolkit/printable_control.h"

namespace daylo::tk {

class PictureBox : public PrintableControl {
 public:
  explicit PictureBox(std::string name) : PrintableControl(std::move(name)) {}

  // none or single
  BorderStyle borderStyle = BorderStyle::none;

  // Copies what a new control-array element takes from the first one: position,
  // size, colours and settings (not the printed text); the copy starts invisible.
  void copyPropertiesFrom(const PictureBox& other);

  Rect clientRect() const override;
  bool canFocus() const override { return true; }
  void paint(Canvas& c) const override;
};

}  // namespace daylo::tk
