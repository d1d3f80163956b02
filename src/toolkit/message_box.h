// The modal message box: centred, no title, the text wrapped inside the screen,
// one OK button. App::messageBox shows it with App::showModal; OK, Enter, the blank
// and Esc hide it.
#pragma once

#include <string>

#include "toolkit/command_button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"

namespace daylo::tk {

class MessageBox {
 public:
  MessageBox(App& app, std::string_view text);
  Form& form() { return form_; }

  static constexpr int kMaxTextWidth = 70;

 private:
  Form form_;
  Label label_;
  CommandButton ok_;
};

}  // namespace daylo::tk
