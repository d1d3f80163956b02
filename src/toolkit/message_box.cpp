/*
 * Wraps the text, sizes a centred form from the resulting lines, and places a label and an OK
 * button in it. The button and Esc both hide the form.
 */
#include "toolkit/message_box.h"

#include <algorithm>

#include "toolkit/app.h"
#include "toolkit/text_layout.h"

namespace daylo::tk {

MessageBox::MessageBox(App& app, std::string_view text)
    : form_(app, "MsgBox"), label_("Label1"), ok_("Command1", "OK") {
  std::vector<std::string> lines = wrapText(text, kMaxTextWidth);
  // The frame, a blank line above and below the text and the OK row take six rows.
  if (lines.size() > static_cast<size_t>(Screen::kHeight - 6)) lines.resize(Screen::kHeight - 6);
  int textWidth = 0;
  for (const auto& l : lines) textWidth = std::max(textWidth, displayWidth(l));
  int w = std::max(textWidth + 6, 20);
  // Three lines give a height of 9: the text takes rows 1 to 3 inside the frame, row 4 stays blank
  // and OK stands on row 5.
  int h = static_cast<int>(lines.size()) + 6;
  form_.borderStyle = BorderStyle::single;
  form_.width = w;
  form_.height = h;
  form_.left = (Screen::kWidth - w) / 2;
  form_.top = (Screen::kHeight - h) / 2;
  form_.backColor = colors::LightGrey;
  form_.foreColor = colors::Black;

  std::string joined;
  // The wrapped lines are joined with line breaks, which the label splits again at the same
  // places, as its own wrapping is off.
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  label_.setCaption(joined);
  label_.left = 2;
  label_.top = 1;
  label_.width = w - 6;
  label_.height = static_cast<int>(lines.size());
  label_.backColor = form_.backColor;
  label_.foreColor = form_.foreColor;
  form_.adopt(label_);

  ok_.width = 8;
  ok_.height = 1;
  ok_.left = (w - 2 - ok_.width) / 2;
  ok_.top = h - 4;
  ok_.backColor = form_.backColor;
  ok_.foreColor = form_.foreColor;
  ok_.onClick = [this] { form_.hide(); };
  ok_.onKeyDown = [this](int& code, int) {
    if (code == keys::Esc) form_.hide();
  };
  form_.adopt(ok_);
}

}  // namespace daylo::tk
