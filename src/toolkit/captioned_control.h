// Controls with a Caption (command buttons, frames, labels, option buttons): the
// caption set through setCaption, and how an "&" in it marks the access letter.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/control.h"

namespace daylo::tk {

// The caption without "&" markers ("&&" shows one "&"), and where the access
// letter stands in it (npos when none).
struct ShownCaption {
  std::string text;
  size_t accessAt = std::string::npos;
};
ShownCaption showCaption(std::string_view caption);

// The access letter of a caption, upper case; 0 when it marks none.
char accessLetter(std::string_view caption);

class CaptionedControl : public Control {
 public:
  explicit CaptionedControl(std::string name, std::string caption = {})
      : Control(std::move(name)), caption_(std::move(caption)) {}

  const std::string& caption() const { return caption_; }
  void setCaption(std::string c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    captionChanged();
  }

 protected:
  // Runs after the caption changed (a label raises Change).
  virtual void captionChanged() {}

 private:
  std::string caption_;
};

// Draws a caption on one row from (x, y): the access letter in `accessFg` (when
// `markAccess`), the rest in `fg`, cut to `width` columns. Returns the columns used.
int drawCaption(Canvas& c, int x, int y, int width, std::string_view caption, Color fg, Color bg,
                bool markAccess, Color accessFg = colors::White);

}  // namespace daylo::tk
