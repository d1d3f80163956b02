/*
 * Checks the two help windows by reading the composed headless screen back as text. Each test
 * builds a fresh HelpFixture, opens a window over a form that already has the focus, and compares
 * rows, cells or the focused control. The kWindows table drives the shared checks for both
 * windows, while the expected wording comes from data files read at run time.
 */
#include "help/help_windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "toolkit/form.h"

namespace daylo::test {
namespace {

namespace keys = tk::keys;

// The help texts as the user must read them, kept as data beside the tests.
std::vector<std::string> expectedLines(const char* file) {
  // Without DAYLO_TEST_DATA the path is relative to the working directory. A file that can't be
  // opened gives an empty list, not an error, so callers must check for that.
  const char* dir = std::getenv("DAYLO_TEST_DATA");
  std::ifstream in(std::string(dir ? dir : "tests/data") + "/" + file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string rightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A month view stand-in under the help: one form with one button.
struct HelpFixture {
  HelpFixture() {
    below.backColor = tk::colors::LightGrey;
    below.setWindowState(tk::WindowState::maximized);
    button.left = 10;
    button.top = 10;
    button.width = 8;
    button.height = 3;
    below.adopt(button);
    below.print("UNDERNEATH");
    below.show();
    button.setFocus();
    h.app.compose();
  }
  // The harness must stay the first member: the form and the help windows are built from its app,
  // and members are destroyed in reverse order.
  Harness h;
  tk::Form below{h.app, "Below"};
  tk::CommandButton button{"Command1", "&Go"};
  help::HelpWindows windows{h.app};
};

// Member function pointers let one test body open and inspect either window.
struct Window {
  const char* name;
  const char* data;
  void (help::HelpWindows::*show)();
  tk::Form& (help::HelpWindows::*form)();
  int originX, originY;  // where the text's first character stands on the screen
  int buttonX, buttonY;  // top left of the button on the screen
  const char* caption;
};

const Window kWindows[] = {
    {"month", "month_help.txt", &help::HelpWindows::showMonthHelp,
     &help::HelpWindows::monthHelp, 0, 0, 69, 21, "Exit"},
    {"notepad", "notepad_help.txt", &help::HelpWindows::showNotepadHelp,
     &help::HelpWindows::notepadHelp, 1, 1, 69, 21, "EXIT"},
};

TEST(HelpWindows, EachTextIsShownLineByLineFromTheTopLeftCorner) {
  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.name);
    HelpFixture f;
    std::vector<std::string> want = expectedLines(w.data);
    // With no expected lines the loop below would compare nothing and pass.
    ASSERT_FALSE(want.empty());
    // Asked for twice: shown once, from the top.
    (f.windows.*w.show)();
    (f.windows.*w.show)();
    EXPECT_EQ(f.h.app.topForm(), &(f.windows.*w.form)());
    for (size_t i = 0; i < want.size(); ++i) {
      // On rows 21 to 23 reading stops before the button at column 69, so the width is 69 from
      // origin 0 and 68 from origin 1. Elsewhere 78 columns from origin 1 end at column 78, short
      // of the frame at 79.
      int y = w.originY + static_cast<int>(i);
      // The button's columns are not the text's.
      int width = y >= w.buttonY && y < w.buttonY + 3 ? w.buttonX - w.originX : 78;
      EXPECT_EQ(rightTrimmed(f.h.text(w.originX, y, width)), want[i]) << "line " << i + 1;
    }
    int after = w.originY + static_cast<int>(want.size());
    // The row after the last line must be blank, which catches surplus text; it is not checked
    // once it reaches the button's rows.
    if (after < w.buttonY) {
      EXPECT_EQ(rightTrimmed(f.h.text(w.originX, after, 78)), "");
    }
    EXPECT_EQ(f.h.text(w.buttonX + 2, w.buttonY + 1, 4), w.caption);
    EXPECT_EQ(f.h.app.focusedControl()->name(), "Command1");
    // The button below is also named Command1, so only the address tells them apart.
    EXPECT_NE(f.h.app.focusedControl(), &f.button);
  }
}

TEST(HelpWindows, TheNotepadHelpHasAFrameWithItsCaption) {
  HelpFixture f;
  f.windows.showNotepadHelp();
  std::string top = f.h.row(0);
  EXPECT_NE(top.find(" Form6 "), std::string::npos) << top;
  EXPECT_EQ(f.h.cell(0, 0).ch, U'\u2554');
  EXPECT_EQ(f.h.cell(79, 24).ch, U'\u255D');
}

TEST(HelpWindows, TheButtonOrEscPutsTheWindowAwayOtherKeysDoNot) {
  struct Case {
    const char* what;
    std::function<void(Harness&, const Window&)> act;
    bool hides;
  };
  const Case cases[] = {
      {"Esc", [](Harness& h, const Window&) { h.key(keys::Esc); }, true},
      {"Enter", [](Harness& h, const Window&) { h.key(keys::Enter); }, true},
      {"blank", [](Harness& h, const Window&) { h.type(" "); }, true},
      {"click", [](Harness& h, const Window& w) { h.click(w.buttonX + 3, w.buttonY + 1); }, true},
      {"a letter", [](Harness& h, const Window&) { h.type("x"); }, false},
      {"F1", [](Harness& h, const Window&) { h.key(keys::F1); }, false},
      {"PgDn", [](Harness& h, const Window&) { h.key(keys::PgDn); }, false},
      {"click on the text", [](Harness& h, const Window&) { h.click(20, 5); }, false},
  };
  for (const Window& w : kWindows)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ": " + c.what);
      HelpFixture f;
      // A copy, since screen() returns a reference and later composing could change what it refers
      // to.
      tk::Screen before = f.h.screen();
      (f.windows.*w.show)();
      c.act(f.h, w);
      tk::Form& form = (f.windows.*w.form)();
      EXPECT_EQ(form.visible(), !c.hides);
      if (c.hides) {
        // The window below is as it was, with its focus.
        EXPECT_EQ(f.h.screen(), before);
        EXPECT_EQ(f.h.app.focusedControl(), &f.button);
      }
    }
}

}  // namespace
}  // namespace daylo::test
