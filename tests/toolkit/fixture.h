// Small helpers shared by the toolkit tests: a shown form on the headless harness,
// raw mouse presses and releases, and reading a cell's character as text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "harness.h"
#include "toolkit/form.h"

namespace daylo::test {

// A harness with one form, shown, covering the screen without a border.
struct FormFixture {
  FormFixture() {
    form.backColor = tk::colors::LightGrey;
    form.foreColor = tk::colors::Black;
    form.show();
  }
  Harness h;
  tk::Form form{h.app, "Form1"};
};

// Left, Top, Width and Height in one go.
inline void place(tk::Control& c, int left, int top, int width, int height) {
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
}

inline void press(Harness& h, int x, int y, int button = 1, int shiftState = 0) {
  h.backend.push(tk::Event::ofMouse({tk::MouseEvent::Action::Press, button, x, y, shiftState}));
  h.run();
}

inline void release(Harness& h, int x, int y, int button = 1, int shiftState = 0) {
  h.backend.push(tk::Event::ofMouse({tk::MouseEvent::Action::Release, button, x, y, shiftState}));
  h.run();
}

// A key with the text it types (the headless key() pushes none).
inline void keyWithText(Harness& h, int code, std::string text, int shiftState = 0) {
  h.backend.pushKey(code, shiftState, std::move(text));
  h.run();
}

inline std::string chText(char32_t ch) { return ch == tk::kWideTail ? "<tail>" : tk::encodeUtf8(ch); }

}  // namespace daylo::test
