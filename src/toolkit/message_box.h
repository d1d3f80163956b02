// The modal message box: centred, no title, the text wrapped inside the screen,
// one OK button.
#pragma once

#include <string>
#include <vector>

#include "toolkit/command_button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"

namespace daylo::tk {

class MessageBox {
 public:
  MessageBox(App& app, std::string_view text);
  Form& form() { return form_; }
  bool done() const { return done_; }

  // Lines of `text` wrapped to at most `columns` display columns: at blanks where
  // possible, inside a word only when it is longer than a line.
  static std::vector<std::string> wrap(std::string_view text, int columns);

  static constexpr int kMaxTextWidth = 70;

 private:
  Form form_;
  Label label_;
  CommandButton ok_;
  bool done_ = false;
};

}  // namespace daylo::tk
