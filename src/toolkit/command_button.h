// A command button: its caption centred, the access letter marked, the focus shown
// by a double frame (three rows or more) or by arrow marks (one row).
#pragma once

#include "toolkit/control.h"

namespace daylo::tk {

class CommandButton : public Control {
 public:
  explicit CommandButton(std::string name, std::string caption = {})
      : Control(std::move(name)), caption(std::move(caption)) {}

  std::string caption;  // "&" marks the access letter

  bool canFocus() const override { return true; }
  char accessKey() const override;
  void paint(Canvas& c) const override;
  bool handleKey(const KeyEvent& k) override;
};

// The caption without "&" markers ("&&" shows one "&"), and where the access
// letter stands in it (npos when none).
struct ShownCaption {
  std::string text;
  size_t accessAt = std::string::npos;
};
ShownCaption showCaption(std::string_view caption);

}  // namespace daylo::tk
