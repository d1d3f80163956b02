// Text boxes: typing and editing keys, selection by keys and the mouse, the
// clipboard, pastes, wrapping, the scroll bar and drawing.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "toolkit/text_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A multi-line box of 20 x 5 cells at (0, 0) with the focus.
struct BoxFixture : FormFixture {
  explicit BoxFixture(bool multi = true) : box("Text1", multi) {
    place(box, 0, 0, 20, 5);
    box.onChange = [this] { ++changes; };
    form.adopt(box);
    box.setFocus();
  }
  TextBox box;
  int changes = 0;
};

TEST(TextBox, TypingBackspaceAndEnter) {
  BoxFixture f;
  f.h.type("ab");
  f.h.key(keys::Enter);
  f.h.type("c");
  EXPECT_EQ(f.box.text(), "ab\r\nc");
  f.h.key(keys::Backspace);
  f.h.key(keys::Backspace);
  EXPECT_EQ(f.box.text(), "ab");
  EXPECT_EQ(f.box.selStart(), 2u);
  EXPECT_EQ(f.changes, 6);
}

}  // namespace
}  // namespace daylo::tk
