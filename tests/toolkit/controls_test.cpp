// Command buttons (caption, access letter, focus marks), labels, frames and
// control arrays.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/control_array.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/picture_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

struct CaptionCase {
  std::string caption;
  std::string shown;
  char access;
};

const CaptionCase kCaptionCases[] = {
    {"&Quit", "Quit", 'Q'},
    {"E&xit", "Exit", 'X'},
    {"&next", "next", 'N'},
    {"Save && &Exit", "Save & Exit", 'E'},
    {"No letter", "No letter", 0},
    {"End&", "End&", 0},
    {"&A&B", "AB", 'A'},
};

TEST(CommandButton, CaptionShowsTheAccessLetterWithoutTheAmpersand) {
  for (const auto& c : kCaptionCases) {
    CommandButton b("Command1", c.caption);
    EXPECT_EQ(showCaption(c.caption).text, c.shown) << c.caption;
    EXPECT_EQ(b.accessKey(), c.access) << c.caption;
  }
}

// Two one-row buttons and one of three rows on a form.
struct ButtonFixture : FormFixture {
  ButtonFixture() {
    place(quit, 2, 2, 10, 1);
    place(next, 2, 4, 10, 1);
    place(big, 20, 2, 12, 3);
    quit.tabIndex = 0;
    next.tabIndex = 1;
    big.tabIndex = 2;
    for (CommandButton* b : {&quit, &next, &big}) form.adopt(*b);
    form.show();  // the first in TabIndex order takes the focus
  }
  CommandButton quit{"Command1", "&Quit"};
  CommandButton next{"Command2", "&Next"};
  CommandButton big{"Command3", "&Year"};
};

TEST(CommandButton, CaptionCentredAccessLetterMarkedFocusVisible) {
  ButtonFixture f;
  ASSERT_TRUE(f.quit.hasFocus());
  EXPECT_EQ(f.h.text(2, 2, 10), "►  Quit  ◄");
  EXPECT_EQ(f.h.text(2, 4, 10), "<  Next  >");
  // The access letter stands out from the rest of the caption.
  EXPECT_NE(f.h.cell(5, 2).fg, f.h.cell(6, 2).fg);
  EXPECT_EQ(f.h.cell(6, 2).fg, f.quit.foreColor);
  EXPECT_EQ(f.h.cell(5, 4).ch, U'N');
  EXPECT_NE(f.h.cell(5, 4).fg, f.h.cell(6, 4).fg);
  // A three-row button: single frame, double when it has the focus.
  EXPECT_EQ(f.h.text(20, 2, 12), "┌──────────┐");
  EXPECT_EQ(f.h.text(20, 3, 12), "│   Year   │");
  f.big.setFocus();
  EXPECT_EQ(f.h.text(20, 2, 12), "╔══════════╗");
  EXPECT_EQ(f.h.text(20, 3, 12), "║   Year   ║");
  EXPECT_EQ(f.h.text(20, 4, 12), "╚══════════╝");
  EXPECT_EQ(f.h.text(2, 2, 10), "<  Quit  >");
}

TEST(CommandButton, DisabledButtonIsGreyAndUnmarked) {
  ButtonFixture f;
  f.next.enabled = false;
  EXPECT_EQ(f.h.cell(5, 4).fg, f.h.cell(6, 4).fg);
  EXPECT_EQ(f.h.cell(5, 4).fg, colors::DarkGrey);
}

TEST(Label, LinesAlignmentAndClipping) {
  FormFixture f;
  Label label("Label1", "left\r\nsecond line that is too long\nthird\rfourth");
  place(label, 1, 1, 10, 3);
  f.form.adopt(label);
  EXPECT_EQ(f.h.text(1, 1, 11), "left       ");
  EXPECT_EQ(f.h.text(1, 2, 11), "second lin ");
  EXPECT_EQ(f.h.text(1, 3, 11), "third      ");
  EXPECT_EQ(f.h.text(1, 4, 11), "           ");
  label.setCaption("ab");
  label.alignment = 1;
  EXPECT_EQ(f.h.text(1, 1, 10), "        ab");
  label.alignment = 2;
  EXPECT_EQ(f.h.text(1, 1, 10), "    ab    ");
}

TEST(Frame, BorderAndCentredCaption) {
  FormFixture f;
  Frame frame("Frame1");
  frame.setCaption("Days");
  place(frame, 0, 0, 12, 3);
  f.form.adopt(frame);
  EXPECT_EQ(f.h.text(0, 0, 12), "┌── Days ──┐");
  EXPECT_EQ(f.h.text(0, 1, 12), "│          │");
  EXPECT_EQ(f.h.text(0, 2, 12), "└──────────┘");
}

// A control array of picture boxes on a form, element 1 created and printed on.
struct ArrayFixture : FormFixture {
  ArrayFixture() {
    PictureBox& first = cells.create(1, form);
    place(first, 2, 3, 10, 2);
    first.backColor = colors::Cyan;
    first.foreColor = colors::Yellow;
    first.borderStyle = BorderStyle::none;
    first.tabStop = false;
    first.print("one");
  }
  ControlArray<PictureBox> cells{"Picture1"};
};

TEST(ControlArray, LoadCopiesTheLowestElementAndStartsInvisible) {
  ArrayFixture f;
  ASSERT_TRUE(f.cells.load(2));
  PictureBox& two = f.cells[2];
  EXPECT_EQ(two.index(), 2);
  EXPECT_EQ(two.name(), "Picture1");
  EXPECT_FALSE(two.visible());
  EXPECT_EQ((Rect{two.left, two.top, two.width, two.height}), (Rect{2, 3, 10, 2}));
  EXPECT_EQ(two.backColor, colors::Cyan);
  EXPECT_EQ(two.foreColor, colors::Yellow);
  EXPECT_FALSE(two.tabStop);
  EXPECT_EQ(two.parent(), &f.form);
  // Its own printed text: none yet; what it prints stays its own.
  EXPECT_EQ(two.surface().charAt(0, 0), U' ');
  two.left = 20;
  two.setVisible(true);
  two.print("two");
  EXPECT_EQ(f.h.text(2, 3, 3), "one");
  EXPECT_EQ(f.h.text(20, 3, 3), "two");
  EXPECT_EQ(f.cells[1].surface().charAt(0, 0), U'o');
  // An index that is taken cannot be loaded again.
  EXPECT_FALSE(f.cells.load(2));
  EXPECT_FALSE(f.cells.load(1));
  // Later elements copy the lowest one, not the last one loaded.
  ASSERT_TRUE(f.cells.load(7));
  EXPECT_EQ(f.cells[7].left, 2);
  EXPECT_EQ(f.cells.size(), 3u);
  // One loaded below the lowest becomes the lowest.
  ASSERT_TRUE(f.cells.load(0));
  f.cells[0].left = 40;
  ASSERT_TRUE(f.cells.load(5));
  EXPECT_EQ(f.cells[5].left, 40);
  EXPECT_EQ(f.cells[7].left, 2);
  EXPECT_FALSE(f.cells.contains(3));
  EXPECT_THROW(f.cells[3], std::out_of_range);
}

TEST(ControlArray, HandlersReceiveTheElementsIndex) {
  ArrayFixture f;
  f.cells.load(2);
  f.cells[2].left = 20;
  f.cells[2].setVisible(true);
  std::string log;
  f.cells.onClick = [&](int i) { log += "Click(" + std::to_string(i) + ")"; };
  f.cells.onMouseDown = [&](int i, int button, int, int x, int y) {
    log += "MouseDown(" + std::to_string(i) + "," + std::to_string(button) + "," +
           std::to_string(x) + "," + std::to_string(y) + ")";
  };
  f.h.click(21, 4);
  EXPECT_EQ(log, "MouseDown(2,1,1,1)Click(2)");
  log.clear();
  f.h.backend.advance(Millis{1000});
  f.h.click(2, 3);
  EXPECT_EQ(log, "MouseDown(1,1,0,0)Click(1)");
}

}  // namespace
}  // namespace daylo::tk
