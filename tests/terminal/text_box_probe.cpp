// Two text boxes on the terminal backend, for the tmux tests: what they hold is
// shown below them as bytes in hex, so that a test reads exactly what a paste or a
// drag did. Esc ends it.
//
//   row 0      "DAYLO text box probe"
//   rows 2-9   Text1: multi-line with a scroll bar, columns 2-41
//   rows 11-13 Text2: one line in a frame, columns 2-31
//   row 16     "focus: Text1"
//   row 17     "text1: <hex>"
//   row 18     "sel1: <start> <length>"
//   row 19     "text2: <hex>"
//   row 20     "sel2: <start> <length>"
#include <cstdio>
#include <string>

#include "probe_text.h"
#include "terminal/terminal_backend.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "toolkit/text_box.h"

namespace {

using namespace daylo::tk;

using daylo::probe::hexOf;

// Paints the boxes' state each time the screen is drawn.
class Status : public Control {
 public:
  Status(const TextBox& one, const TextBox& two) : Control("Status"), one_(one), two_(two) {}
  void paint(Canvas& c) const override {
    Rect r = screenRect();
    c.fill(r, U' ', colors::White, colors::Black);
    const Control* f = app() ? app()->focusedControl() : nullptr;
    auto sel = [](const TextBox& b) {
      return std::to_string(b.selStart()) + " " + std::to_string(b.selLength());
    };
    const std::string lines[] = {
        "focus: " + (f ? f->name() : std::string("-")),
        ("text1: " + hexOf(one_.text())).substr(0, 78), "sel1: " + sel(one_),
        ("text2: " + hexOf(two_.text())).substr(0, 78), "sel2: " + sel(two_),
    };
    int y = r.y;
    for (const std::string& l : lines) c.text(r.x, y++, l, colors::White, colors::Black);
  }

 private:
  const TextBox& one_;
  const TextBox& two_;
};

}  // namespace

int main() {
  std::string why;
  auto opened = TerminalBackend::open({}, &why);
  if (!opened) {
    std::fprintf(stderr, "text_box_probe: %s\n", why.c_str());
    return 1;
  }
  TerminalBackend& term = **opened;
  App app(term);
  Form form(app, "Form1");
  form.backColor = colors::Blue;
  form.foreColor = colors::Yellow;
  form.setWindowState(WindowState::maximized);
  TextBox text1("Text1", true), text2("Text2");
  text1.scrollBar = true;
  text1.left = 2, text1.top = 2, text1.width = 40, text1.height = 8;
  text2.borderStyle = BorderStyle::single;
  text2.left = 2, text2.top = 11, text2.width = 30, text2.height = 3;
  text2.tabIndex = 1;
  Status status(text1, text2);
  status.left = 0, status.top = 16, status.width = 80, status.height = 5;
  status.tabStop = false;
  for (Control* c : {static_cast<Control*>(&text1), static_cast<Control*>(&text2), static_cast<Control*>(&status)})
    form.adopt(*c);
  auto escQuits = [&](int& code, int shiftState) {
    if (code == keys::Esc && shiftState == 0) app.quit();
  };
  text1.onKeyDown = escQuits;
  text2.onKeyDown = escQuits;
  form.show();
  form.print("                             DAYLO text box probe");
  app.run();
  return 0;
}
