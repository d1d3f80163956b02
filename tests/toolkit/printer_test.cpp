/*
 * Checks what a form looks like as lines of text and what of it reaches a printer. One test builds
 * a form with nested controls, compares its image row by row, then prints it to a headless printer
 * and compares the bytes received with the same rows. The other makes the printer fail partway and
 * checks that the error comes back and that nothing more is sent.
 */
#include "toolkit/printer.h"

#include <gtest/gtest.h>

#include "support/headless_printer.h"
#include "toolkit/command_button.h"
#include "toolkit/fixture.h"
#include "toolkit/frame.h"
#include "toolkit/picture_box.h"

namespace daylo::test {
namespace {

TEST(PrintForm, TheImageIsTheFormAsShownWithItsVisibleControlsOnly) {
  Harness h;
  tk::Form cover(h.app, "Cover");  // another form over it is not part of the image
  tk::Form f(h.app, "Form1");
  tk::Frame frame("Frame1");
  tk::CommandButton hidden("Command1", "&Quit");
  tk::PictureBox box("Picture1");
  place(f, 0, 0, 12, 6);
  place(frame, 0, 1, 8, 4);
  place(hidden, 8, 0, 4, 3);
  place(box, 0, 0, 6, 2);
  f.adopt(frame);
  f.adopt(hidden);
  frame.adopt(box);
  f.show();
  f.print("Title");
  box.print("d\xC3\xA9j\xE0");  // a valid "é" and a stray byte (code page 437: α)
  hidden.setVisible(false);
  place(cover, 0, 0, 12, 3);
  cover.print("COVER");
  cover.show();

  std::vector<std::string> want = {
      "Title",
      "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2510",
      "\u2502d\u00E9j\u03B1  \u2502",
      "\u2502      \u2502",
      "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2518",
      "",
  };
  EXPECT_EQ(tk::formImage(f), want);

  tk::HeadlessPrinter printer;
  ASSERT_TRUE(tk::printForm(printer, f).ok());
  std::string joined;
  // Each row goes out without its trailing blanks and with a CR LF, the empty last row included.
  for (const auto& l : want) joined += l + "\r\n";
  EXPECT_EQ(printer.output, joined);
}

TEST(PrintForm, StopsAtTheFirstError) {
  FormFixture fx;
  place(fx.form, 0, 0, 10, 4);
  tk::HeadlessPrinter printer;
  printer.failure = core::Error{25};
  // Calls count from 0: the first sends an empty row, the second fails, and the other two of the
  // four rows are not tried.
  printer.failFrom = 1;
  core::Status s = tk::printForm(printer, fx.form);
  EXPECT_EQ(s.error().number, 25);
  EXPECT_EQ(printer.calls, 2);
  EXPECT_EQ(printer.output, "\r\n");
}

}  // namespace
}  // namespace daylo::test
