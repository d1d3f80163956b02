// The printing model on forms and picture boxes, form borders and captions,
// WindowState, the desktop, and printed text that survives hiding and covering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "toolkit/frame.h"
#include "toolkit/picture_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;

// A picture box of 20 by 4 cells at (10, 5) on a blank form.
struct BoxFixture : FormFixture {
  BoxFixture() {
    test::place(box, 10, 5, 20, 4);
    box.backColor = colors::Cyan;
    box.foreColor = colors::Yellow;
    form.adopt(box);
  }
  // Row y of the box as text.
  std::string boxRow(int y) { return h.text(10, 5 + y, 20); }
  PictureBox box{"Picture1"};
};

struct PrintCase {
  const char* what;
  std::function<void(PictureBox&)> print;
  std::vector<std::string> rows;  // the box's rows from the top, trailing blanks cut
  int x, y;                       // CurrentX, CurrentY afterwards
};

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const PrintCase kPrintCases[] = {
    {"a line ends with a new line", [](PictureBox& p) { p.print("ab"); }, {"ab"}, 0, 1},
    {"no line end keeps the position",
     [](PictureBox& p) {
       p.print("ab", false);
       p.print("cd", false);
     },
     {"abcd"}, 4, 0},
    {"numbers: leading blank or minus, one trailing blank",
     [](PictureBox& p) {
       p.printNumber(5, false);
       p.printNumber(-7, false);
       p.printNumber(0, false);
       p.print("x");
     },
     {" 5 -7  0 x"}, 0, 1},
    {"a number with a line end", [](PictureBox& p) { p.printNumber(1234); }, {" 1234"}, 0, 1},
    {"CR, CR LF and LF each start one line",
     [](PictureBox& p) { p.print("a\rb\r\nc\nd", false); },
     {"a", "b", "c", "d"}, 1, 3},
    {"CR CR is two lines, LF CR too", [](PictureBox& p) { p.print("a\r\rb\n\rc", false); },
     {"a", "", "b", ""}, 1, 4},
    {"a line end after a CR LF",
     [](PictureBox& p) { p.print("a\r\n"); },
     {"a"}, 0, 2},
    {"TAB to the next multiple of 8", [](PictureBox& p) { p.print("a\tb\tc", false); },
     {"a       b       c"}, 17, 0},
    {"TAB at a multiple of 8 moves a whole stop",
     [](PictureBox& p) { p.print("12345678\tx", false); },
     {"12345678        x"}, 17, 0},
    {"TAB alone", [](PictureBox& p) { p.print("\t", false); }, {""}, 8, 0},
    {"printing at CurrentX, CurrentY",
     [](PictureBox& p) {
       p.setCurrentX(3);
       p.setCurrentY(2);
       p.print("z", false);
     },
     {"", "", "   z"}, 4, 2},
    {"overprinting replaces characters",
     [](PictureBox& p) {
       p.print("abcdef");
       p.setCurrentY(0);
       p.setCurrentX(2);
       p.print("XY", false);
     },
     {"abXYef"}, 4, 0},
    {"clipped at the right edge; CurrentX goes on",
     [](PictureBox& p) { p.print("0123456789abcdefghijKLMNO", false); },
     {"0123456789abcdefghij"}, 25, 0},
    {"no scrolling: clipped at the bottom; CurrentY goes on",
     [](PictureBox& p) {
       for (const char* s : {"r0", "r1", "r2", "r3", "r4", "r5"}) p.print(s);
     },
     {"r0", "r1", "r2", "r3"}, 0, 6},
    {"Cls clears and resets the position",
     [](PictureBox& p) {
       p.print("abc");
       p.print("def", false);
       p.cls();
     },
     {"", "", "", ""}, 0, 0},
    {"printing after Cls starts at the top left",
     [](PictureBox& p) {
       p.setCurrentY(3);
       p.print("old");
       p.cls();
       p.print("new");
     },
     {"new", "", "", ""}, 0, 1},
};

TEST(Print, PictureBoxPrintingModel) {
  for (const auto& c : kPrintCases) {
    BoxFixture f;
    c.print(f.box);
    for (size_t y = 0; y < c.rows.size(); ++y)
      EXPECT_EQ(trimRight(f.boxRow(static_cast<int>(y))), c.rows[y]) << c.what << ", row " << y;
    EXPECT_EQ(f.box.currentX(), c.x) << c.what;
    EXPECT_EQ(f.box.currentY(), c.y) << c.what;
    // Nothing printed shows outside the box.
    EXPECT_EQ(f.h.text(30, 5, 10), std::string(10, ' ')) << c.what;
    EXPECT_EQ(f.h.row(9), std::string(80, ' ')) << c.what;
  }
}

TEST(Print, FormPrintsTheSameWay) {
  FormFixture f;
  f.form.print("Title", false);
  f.form.printNumber(2000);
  f.form.print("a\tb");
  EXPECT_EQ(f.h.row(0).substr(0, 12), "Title 2000  ");
  EXPECT_EQ(f.h.row(1).substr(0, 10), "a       b ");
  EXPECT_EQ(f.form.currentY(), 2);
  f.form.setCurrentY(24);
  f.form.print("last");
  f.form.print("below the screen");
  EXPECT_EQ(f.h.row(24).substr(0, 5), "last ");
  EXPECT_EQ(f.form.currentY(), 26);
}

TEST(Print, ForeColorWhenPrintedBackColorWhenShown) {
  BoxFixture f;
  f.box.print("a", false);
  f.box.foreColor = colors::Red;
  f.box.print("b", false);
  EXPECT_EQ(f.h.cell(10, 5).fg, colors::Yellow);
  EXPECT_EQ(f.h.cell(11, 5).fg, colors::Red);
  EXPECT_EQ(f.h.cell(11, 5).bg, colors::Cyan);
  EXPECT_EQ(f.h.cell(29, 8).bg, colors::Cyan);
  // A new BackColor recolours the whole box, printed text included.
  f.box.backColor = colors::White;
  EXPECT_EQ(f.h.cell(10, 5).bg, colors::White);
  EXPECT_EQ(f.h.cell(11, 5).bg, colors::White);
  EXPECT_EQ(f.h.cell(29, 8).bg, colors::White);
  EXPECT_EQ(f.h.cell(10, 5).ch, U'a');
  // Cls clears to BackColor.
  f.box.cls();
  EXPECT_EQ(f.h.cell(10, 5).ch, U' ');
  EXPECT_EQ(f.h.cell(10, 5).bg, colors::White);
  // The form around is untouched.
  EXPECT_EQ(f.h.cell(9, 5).bg, colors::LightGrey);
}

TEST(Print, CellsHoldTheWholeRangeOfCharactersAndColours) {
  // A character beyond the first plane and the last colour, in the packed cells
  // of the surface and of the screen.
  BoxFixture f;
  f.box.foreColor = colors::White;
  f.box.print("\xF0\x9D\x84\x9E", false);  // U+1D11E
  f.box.backColor = colors::White;
  EXPECT_EQ(f.box.surface().charAt(0, 0), U'\U0001D11E');
  EXPECT_EQ(f.box.surface().colorAt(0, 0), colors::White);
  EXPECT_EQ(f.h.cell(10, 5).ch, U'\U0001D11E');
  EXPECT_EQ(f.h.cell(10, 5).fg, colors::White);
  EXPECT_EQ(f.h.cell(10, 5).bg, colors::White);
  Screen s;
  s.at(79, 24) = Cell{U'\U0010FFFF', colors::White, colors::Yellow};
  EXPECT_EQ(s.at(79, 24).ch, U'\U0010FFFF');
  EXPECT_EQ(s.at(79, 24).fg, colors::White);
  EXPECT_EQ(s.at(79, 24).bg, colors::Yellow);
}

TEST(Print, PrintedTextSurvivesHideShowAndCovering) {
  FormFixture f;
  f.form.print("under");
  Form top(f.h.app, "Form2");
  test::place(top, 0, 0, 10, 3);
  top.backColor = colors::Blue;
  top.show();
  top.print("over");
  EXPECT_EQ(f.h.text(0, 0, 5), "over ");
  top.hide();
  EXPECT_EQ(f.h.text(0, 0, 5), "under");
  top.show();
  EXPECT_EQ(f.h.text(0, 0, 5), "over ");
  f.form.hide();
  top.hide();
  EXPECT_EQ(f.h.cell(0, 0).ch, box::Shade);  // only the desktop is left
  f.form.show();
  top.show();
  top.hide();
  EXPECT_EQ(f.h.text(0, 0, 5), "under");
  // A picture box keeps its text while hidden too.
  PictureBox pic("Picture1");
  test::place(pic, 0, 10, 10, 1);
  f.form.adopt(pic);
  pic.print("kept");
  pic.setVisible(false);
  EXPECT_EQ(f.h.text(0, 10, 4), "    ");
  pic.setVisible(true);
  EXPECT_EQ(f.h.text(0, 10, 4), "kept");
}

TEST(Print, ResizingKeepsWhatFitsAndCutsWideCharactersWhole) {
  struct Case {
    int width;
    std::string narrow;  // the box's first row at that width, trailing blanks cut
    std::string wideAgain;  // and once it is 20 wide again
  };
  const Case cases[] = {
      {20, "ab\xe6\x97\xa5" "cd", "ab\xe6\x97\xa5" "cd"},
      {4, "ab\xe6\x97\xa5", "ab\xe6\x97\xa5"},
      {3, "ab", "ab"},  // 日 would be cut in half: blanked
      {0, "", ""},      // nothing left, and nothing read outside
  };
  auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
  for (const Case& c : cases) {
    BoxFixture f;
    f.box.print("ab\xe6\x97\xa5" "cd");
    f.box.width = c.width;
    f.box.setCurrentX(0);  // the surface takes the new size
    EXPECT_EQ(trimmed(f.h.text(10, 5, c.width)), c.narrow) << c.width;
    EXPECT_NE(f.h.cell(10 + c.width, 5).bg, colors::Cyan) << c.width;
    f.box.width = 20;
    f.box.setCurrentX(0);
    EXPECT_EQ(trimmed(f.h.text(10, 5, 20)), c.wideAgain) << c.width;
  }
}

TEST(Print, ControlsInsideAFrameArePlacedAndClippedInsideIt) {
  FormFixture f;
  f.form.borderStyle = BorderStyle::twin;
  test::place(f.form, 5, 3, 40, 15);
  Frame frame("Frame1");
  test::place(frame, 2, 1, 12, 6);
  f.form.adopt(frame);
  PictureBox pic("Picture1");
  test::place(pic, 1, 1, 30, 10);  // wider than the frame's inside
  pic.backColor = colors::Cyan;
  frame.adopt(pic);
  pic.print("XYZabcdefghijklmnop");
  // Form inside (6, 4), frame at (8, 5), its inside (9, 6), the box at (10, 7).
  EXPECT_EQ(f.h.cell(8, 5).ch, box::TL);
  EXPECT_EQ(f.h.text(10, 7, 3), "XYZ");
  EXPECT_EQ(f.h.cell(9, 7).bg, colors::LightGrey);
  // The frame's inside ends at column 18: its border and what is beyond stay.
  EXPECT_EQ(f.h.text(10, 7, 9), "XYZabcdef");
  EXPECT_EQ(f.h.cell(19, 7).ch, box::V);
  EXPECT_EQ(f.h.cell(20, 7).ch, U' ');
  EXPECT_EQ(f.h.cell(20, 7).bg, colors::LightGrey);
  EXPECT_EQ(f.h.cell(10, 10).ch, box::H);  // the frame's bottom line
  EXPECT_EQ(f.h.cell(10, 11).bg, colors::LightGrey);
}

struct BorderCase {
  BorderStyle borderStyle;
  std::string caption;
  int printX, printY;  // where the first printed character lands
};

const BorderCase kBorderCases[] = {
    {BorderStyle::none, "Title", 10, 5},
    {BorderStyle::twin, "Title", 11, 6},
    {BorderStyle::fixedSingle, "Title", 11, 6},
    {BorderStyle::twin, "", 11, 6},
};

TEST(Print, FormBorderAndCentredCaption) {
  for (const auto& c : kBorderCases) {
    FormFixture f;
    test::place(f.form, 10, 5, 30, 8);
    f.form.borderStyle = c.borderStyle;
    f.form.setCaption(c.caption);
    f.form.print("P");
    std::string what = "BorderStyle " + std::to_string(static_cast<int>(c.borderStyle)) + " \"" +
                       c.caption + "\"";
    if (c.borderStyle == BorderStyle::none) {
      EXPECT_EQ(f.h.text(10, 5, 30), "P" + std::string(29, ' ')) << what;
      EXPECT_EQ(f.h.cell(9, 5).ch, box::Shade) << what;
    } else {
      // The frame's corners and, centred in the top line, " Title ".
      std::string top = f.h.text(10, 5, 30);
      EXPECT_EQ(test::chText(f.h.cell(10, 5).ch) + test::chText(f.h.cell(39, 5).ch) +
                    test::chText(f.h.cell(10, 12).ch) + test::chText(f.h.cell(39, 12).ch),
                c.borderStyle == BorderStyle::twin ? "╔╗╚╝" : "┌┐└┘")
          << what;
      if (!c.caption.empty()) {
        size_t at = top.find(" Title ");
        ASSERT_NE(at, std::string::npos) << what << ": " << top;
        // Three-byte box characters before it: count columns, not bytes.
        int col = displayWidth(top.substr(0, at));
        int left = col, right = 30 - (col + 7);
        EXPECT_LE(std::abs(left - right), 1) << what << ": " << top;
      } else {
        EXPECT_EQ(top.find(' '), std::string::npos) << what << ": " << top;
      }
      EXPECT_EQ(f.h.cell(11, 6).ch, U'P') << what;
    }
    EXPECT_EQ(f.h.cell(c.printX, c.printY).ch, U'P') << what;
  }
}

TEST(Print, ControlsArePlacedInsideTheFormsBorder) {
  FormFixture f;
  f.form.borderStyle = BorderStyle::twin;
  test::place(f.form, 4, 2, 30, 10);
  PictureBox pic("Picture1");
  test::place(pic, 0, 0, 3, 1);
  f.form.adopt(pic);
  pic.print("abc");
  EXPECT_EQ(f.h.text(5, 3, 3), "abc");
  // A bordered picture box prints inside its own border.
  PictureBox framed("Picture2");
  test::place(framed, 0, 2, 6, 3);
  framed.borderStyle = BorderStyle::single;
  f.form.adopt(framed);
  framed.print("wxyz12");
  EXPECT_EQ(f.h.text(5, 5, 6), "┌────┐");
  EXPECT_EQ(f.h.text(5, 6, 6), "│wxyz│");
  EXPECT_EQ(f.h.text(5, 7, 6), "└────┘");
  EXPECT_EQ(framed.currentY(), 1);
}

TEST(Print, MaximizedCoversTheScreen) {
  FormFixture f;
  test::place(f.form, 10, 5, 20, 5);
  EXPECT_EQ(f.h.cell(0, 0).ch, box::Shade);
  f.form.setWindowState(WindowState::maximized);
  EXPECT_EQ(f.form.windowState(), WindowState::maximized);
  for (int y = 0; y < Screen::kHeight; ++y)
    EXPECT_EQ(f.h.row(y), std::string(80, ' ')) << "row " << y;
  f.form.print("top left");
  EXPECT_EQ(f.h.text(0, 0, 8), "top left");
}

TEST(Print, DesktopFill) {
  test::Harness h;
  // Nothing shown: the whole screen is the desktop, character 176 by default.
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) {
      ASSERT_EQ(h.cell(x, y).ch, U'\u2591') << x << "," << y;
      ASSERT_EQ(h.cell(x, y).bg, h.app.desktopBackColor) << x << "," << y;
    }
  h.app.desktopChar = U' ';
  h.app.desktopBackColor = colors::Black;
  EXPECT_EQ(h.cell(40, 12), (Cell{U' ', h.app.desktopForeColor, colors::Black,
                              marksOf(h.app.desktopForeColor, colors::Black)}));
  // The desktop shows around a form, not under it.
  Form small(h.app, "Form2");
  test::place(small, 1, 1, 2, 2);
  small.backColor = colors::Red;
  small.show();
  EXPECT_EQ(h.cell(0, 0).bg, colors::Black);
  EXPECT_EQ(h.cell(1, 1).bg, colors::Red);
  EXPECT_EQ(h.cell(3, 3).bg, colors::Black);
}

}  // namespace
}  // namespace daylo::tk
