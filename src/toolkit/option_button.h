// An option button: "(•) Caption" when selected, "( ) Caption" when not. The option
// buttons of one container (a frame, or the form) are a group in which one at most
// is selected:
//   - setting Value True clears the others of the group;
//   - setting a selected button's Value False selects the next one of its group in
//     TabIndex order (with two buttons: its partner), so that a group that had a
//     selection keeps one; a button alone in its container just clears;
//   - every button whose Value changes raises Change; the one that becomes
//     selected raises Click after it (a click on the selected one raises nothing);
//   - Tab stops at the selected button of a group only (at its first one when none
//     is selected); the arrows move to the previous (Up, Left) or next (Down,
//     Right) button of the group and select it, the blank and the access letter
//     select the focused one, a mouse click selects the one clicked.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/captioned_control.h"

namespace daylo::tk {

class OptionButton : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;

  bool value() const { return value_; }
  void setValue(bool v);

  // The option buttons of this one's container, in TabIndex order (this one too).
  std::vector<OptionButton*> group() const;

  bool canFocus() const override { return true; }
  bool inTabOrder() const override;
  char accessKey() const override { return accessLetter(caption()); }
  // A click (mouse, access letter, the blank) selects the button.
  void click() override { setValue(true); }
  bool handleKey(const KeyEvent& k) override;
  std::optional<Point> cursor() const override;
  void paint(Canvas& c) const override;

 private:
  // Stores the value and raises Change (and Click when it became selected).
  void assign(bool v);
  // The group's next (+1) or previous (-1) button that can take the focus.
  OptionButton* neighbour(int direction) const;

  bool value_ = false;
};

}  // namespace daylo::tk
