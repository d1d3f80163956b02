// Events: focus and TabIndex order, Enter and blank on buttons, access keys,
// KeyDown and KeyPress, clicks, double clicks, MouseDown, Load/Show/Hide, timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/frame.h"
#include "toolkit/picture_box.h"
#include "toolkit/text_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// Buttons A-G in a row; TabIndex, visibility, Enabled and TabStop chosen so that
// Tab visits B, C, A, G and skips D (hidden), E (disabled), F (no tab stop). G is
// inside a frame.
struct TabFixture : FormFixture {
  TabFixture() {
    const int order[] = {2, 0, 1, 3, 4, 5, 6};
    for (int i = 0; i < 7; ++i) {
      std::string name(1, static_cast<char>('A' + i));
      buttons.push_back(std::make_unique<CommandButton>(name, "&" + name));
      CommandButton& b = *buttons.back();
      place(b, i * 10, 1, 8, 1);
      b.tabIndex = order[i];
      b.onKeyDown = [this, name](int& code, int) { log += name + ".KeyDown" + std::to_string(code) + " "; };
      b.onClick = [this, name] { log += name + ".Click "; };
      if (i == 6) {
        place(frame, 60, 5, 12, 3);
        form.adopt(frame);
        b.left = 0;
        b.top = 0;
        frame.adopt(b);
      } else {
        form.adopt(b);
      }
    }
    button('D').setVisible(false);
    button('E').enabled = false;
    button('F').tabStop = false;
    form.show();
  }
  CommandButton& button(char n) { return *buttons[static_cast<size_t>(n - 'A')]; }
  std::string focused() {
    Control* c = h.app.focusedControl();
    return c ? c->name() : "-";
  }
  Frame frame{"Frame1"};
  std::vector<std::unique_ptr<CommandButton>> buttons;
  std::string log;
};

TEST(Focus, TabAndShiftTabFollowTabIndexSkippingWhatCannotTakeTheFocus) {
  TabFixture f;
  EXPECT_EQ(f.focused(), "B");  // Show puts the focus on the first in TabIndex order
  std::string forward, backward;
  for (int i = 0; i < 5; ++i) {
    f.h.key(keys::Tab);
    forward += f.focused();
  }
  EXPECT_EQ(forward, "CAGBC");
  for (int i = 0; i < 5; ++i) {
    f.h.key(keys::Tab, shift::Shift);
    backward += f.focused();
  }
  EXPECT_EQ(backward, "BGACB");
  EXPECT_EQ(f.log, "");  // Tab raises no KeyDown
}

TEST(Focus, TheFocusMovesOnWhenTheFocusedControlIsHiddenOrDisabled) {
  TabFixture f;
  f.button('B').setVisible(false);
  f.h.key(keys::Enter);  // goes to the next in TabIndex order
  EXPECT_EQ(f.log, "C.Click ");
  f.h.key(keys::Tab);
  EXPECT_EQ(f.focused(), "A");
  f.button('B').setVisible(true);
  // setFocus on a control that cannot take the focus fails and changes nothing.
  f.button('C').setFocus();
  EXPECT_FALSE(f.button('D').setFocus());
  EXPECT_FALSE(f.button('E').setFocus());
  EXPECT_EQ(f.focused(), "C");
  EXPECT_TRUE(f.button('F').setFocus());  // no tab stop, but it can have the focus
  EXPECT_EQ(f.focused(), "F");
}

// A key pressed with its text, and the events it raises.
struct KeyCase {
  const char* what;
  int code, shiftState;
  std::string text;
  std::string log;
};

const KeyCase kButtonKeyCases[] = {
    {"Enter clicks, no KeyDown", keys::Enter, 0, "\r", "B.Click "},
    {"blank clicks after KeyDown", keys::Space, 0, " ", "B.KeyDown32 B.Click "},
    {"Alt+A clicks A from anywhere", 'A', shift::Alt, "", "A.Click "},
    {"Alt+G clicks G inside the frame", 'G', shift::Alt, "", "G.Click "},
    {"Alt+F clicks F without a tab stop", 'F', shift::Alt, "", "F.Click "},
    {"Alt+D: D is hidden, the key goes to the focused button", 'D', shift::Alt, "",
     "B.KeyDown68 "},
    {"Alt+E: E is disabled", 'E', shift::Alt, "", "B.KeyDown69 "},
    {"a letter without Alt is only a key", 'A', 0, "a", "B.KeyDown65 "},
    {"Left is a KeyDown", keys::Left, 0, "", "B.KeyDown37 "},
    {"Esc is a KeyDown", keys::Esc, 0, "\x1b", "B.KeyDown27 "},
};

// Each case on a fresh fixture.
template <class Fixture, size_t N>
void expectKeyCases(const KeyCase (&cases)[N]) {
  for (const auto& c : cases) {
    Fixture f;
    test::keyWithText(f.h, c.code, c.text, c.shiftState);
    EXPECT_EQ(f.log, c.log) << c.what;
  }
}

TEST(Keys, EnterBlankAndAccessKeysOnButtons) { expectKeyCases<TabFixture>(kButtonKeyCases); }

TEST(Keys, AnAccessKeyMovesTheFocusToItsButton) {
  TabFixture f;
  f.h.key('G', shift::Alt);
  EXPECT_EQ(f.focused(), "G");
}

// Access keys are matched by the character typed with Alt, so that captions like
// "&-10" have theirs and keys that share a key code with one (Insert is 45, the
// code of '-') press none. The keys come through the real decoder.
TEST(Keys, AccessKeysAreMatchedByTheCharacterTypedWithAlt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string log;
  };
  const Case cases[] = {
      {"Alt+'-' as Esc -", "\x1b-", "-10 "},
      {"Alt+'+' as Esc +", "\x1b+", "+10 "},
      {"0xAD, the meta bit on '-', is no Alt key", "\xad", ""},
      {"Alt+n", "\x1bn", "Next "},
      {"Alt+N", "\x1bN", "Next "},
      {"Alt+Insert presses no '-'", "\x1b[2;3~", ""},
      {"Alt+Delete presses no '.'", "\x1b[3;3~", ""},
      {"Alt+'=' has no access key", "\x1b=", ""},
  };
  for (const Case& c : cases) {
    FormFixture f;
    std::string log;
    CommandButton minus("Command6", "&-10"), plus("Command5", "&+10"), next("Command1", "&Next");
    TextBox box("Text1");
    int x = 0;
    for (CommandButton* b : {&minus, &plus, &next}) {
      place(*b, x, 0, 8, 1);
      x += 10;
      b->onClick = [&log, b] { log += showCaption(b->caption()).text + " "; };
      f.form.adopt(*b);
    }
    place(box, 0, 2, 20, 1);
    f.form.adopt(box);
    box.setFocus();
    f.h.type(c.bytes);
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(box.text(), "") << c.what;  // an Alt key types nothing
  }
}

// A picture box that records its key events.
struct KeyFixture : FormFixture {
  KeyFixture() {
    place(pic, 0, 0, 10, 3);
    form.adopt(pic);
    place(button, 20, 0, 10, 1);
    form.adopt(button);
    pic.onKeyDown = [this](int& code, int sh) {
      log += "KeyDown(" + std::to_string(code) + "," + std::to_string(sh) + ")";
      code = 0;  // has no effect
    };
    pic.onKeyPress = [this](KeyPress& k) {
      log += "KeyPress(" + std::to_string(k.keyAscii) + ")";
      if (swallow) k.keyAscii = 0;
    };
    button.onClick = [this] { log += "Click"; };
    form.show();
    pic.setFocus();
  }
  PictureBox pic{"Picture1"};
  CommandButton button{"Command1", "&OK"};
  bool swallow = false;
  std::string log;
};

const KeyCase kKeyCases[] = {
    {"letter", 'A', shift::Shift, "A", "KeyDown(65,1)KeyPress(65)"},
    {"small letter", 'A', 0, "a", "KeyDown(65,0)KeyPress(97)"},
    {"Enter on a picture box is a key", keys::Enter, 0, "\r", "KeyDown(13,0)KeyPress(13)"},
    {"Esc", keys::Esc, 0, "\x1b", "KeyDown(27,0)KeyPress(27)"},
    {"arrow: no character", keys::Down, 0, "", "KeyDown(40,0)"},
    {"Ctrl+arrow", keys::Right, shift::Ctrl, "", "KeyDown(39,2)"},
    {"F1", keys::F1, 0, "", "KeyDown(112,0)"},
    {"a character without a key code", 0, 0, "!", "KeyPress(33)"},
    {"Alt+X without an access key: KeyDown only", 'X', shift::Alt, "", "KeyDown(88,4)"},
};

TEST(Keys, KeyDownThenKeyPressOnTheFocusedControl) { expectKeyCases<KeyFixture>(kKeyCases); }

TEST(Keys, KeyAsciiZeroSwallowsTheKey) {
  KeyFixture f;
  f.button.setFocus();
  f.button.onKeyPress = f.pic.onKeyPress;
  // A blank clicks the button...
  test::keyWithText(f.h, keys::Space, " ");
  EXPECT_EQ(f.log, "KeyPress(32)Click");
  // ... unless KeyPress sets KeyAscii to 0.
  f.log.clear();
  f.swallow = true;
  test::keyWithText(f.h, keys::Space, " ");
  EXPECT_EQ(f.log, "KeyPress(32)");
}

TEST(Keys, KeysGoToTheFormWhenNoControlCanHaveTheFocus) {
  FormFixture f;
  std::string log;
  f.form.onKeyDown = [&](int& code, int) { log += "KeyDown" + std::to_string(code); };
  f.h.key(keys::PgDn);
  EXPECT_EQ(log, "KeyDown34");
}

// A bordered form at (4, 2) with a bordered picture box at (10, 5) in it.
struct MouseFixture : FormFixture {
  MouseFixture() {
    form.borderStyle = BorderStyle::twin;
    place(form, 4, 2, 40, 15);
    place(pic, 5, 2, 12, 5);  // screen (10, 5), its inside (11, 6)
    pic.borderStyle = BorderStyle::single;
    form.adopt(pic);
    place(other, 25, 2, 6, 2);
    form.adopt(other);
    auto wire = [this](Control& c, const std::string& n) {
      c.onClick = [this, n] { log += n + ".Click "; };
      c.onDblClick = [this, n] { log += n + ".DblClick "; };
      c.onMouseDown = [this, n](int b, int sh, int x, int y) {
        log += n + ".MouseDown(" + std::to_string(b) + "," + std::to_string(sh) + "," +
               std::to_string(x) + "," + std::to_string(y) + ") ";
      };
    };
    wire(pic, "pic");
    wire(other, "other");
    wire(form, "form");
  }
  PictureBox pic{"Picture1"};
  PictureBox other{"Picture2"};
  std::string log;
};

TEST(Mouse, MouseDownGivesTheButtonShiftAndCellOfTheClientArea) {
  MouseFixture f;
  test::press(f.h, 14, 8, 1, shift::Shift);
  EXPECT_EQ(f.log, "pic.MouseDown(1,1,3,2) ");
  f.log.clear();
  test::release(f.h, 14, 8);
  EXPECT_EQ(f.log, "pic.Click ");
  // On the form's own area: relative to the inside of its border.
  f.log.clear();
  f.h.click(5 + 7, 3 + 10);
  EXPECT_EQ(f.log, "form.MouseDown(1,0,7,10) form.Click ");
  // The right button: MouseDown only.
  f.log.clear();
  f.h.backend.pushClick(14, 8, 2);
  f.h.run();
  EXPECT_EQ(f.log, "pic.MouseDown(2,0,3,2) ");
  // A click gives the focus to a control that can take it.
  EXPECT_TRUE(f.pic.hasFocus());
}

TEST(Mouse, ClickOnlyWhenReleasedOverThePressedControl) {
  MouseFixture f;
  test::press(f.h, 14, 8);
  test::release(f.h, 30, 5);  // over "other"
  EXPECT_EQ(f.log, "pic.MouseDown(1,0,3,2) ");
  f.log.clear();
  test::press(f.h, 30, 5);
  test::release(f.h, 31, 6);  // still over "other", another cell
  EXPECT_EQ(f.log, "other.MouseDown(1,0,0,0) other.Click ");
  f.log.clear();
  test::release(f.h, 30, 5);  // a release with no press
  EXPECT_EQ(f.log, "");
}

struct DoubleCase {
  const char* what;
  int delayMs;
  int dx, dy;
  std::string log;
};

const DoubleCase kDoubleCases[] = {
    {"at once, same place", 0, 0, 0, "pic.Click pic.DblClick "},
    {"within the interval", 500, 0, 0, "pic.Click pic.DblClick "},
    {"too late", 501, 0, 0, "pic.Click pic.Click "},
    {"one cell apart", 0, 1, 0, "pic.Click pic.Click "},
    {"one row apart", 0, 0, 1, "pic.Click pic.Click "},
};

TEST(Mouse, DblClickFromTwoClicksAtTheSamePlaceWithinTheInterval) {
  for (const auto& c : kDoubleCases) {
    MouseFixture f;
    f.pic.onMouseDown = nullptr;
    f.h.click(14, 8);
    f.h.backend.advance(Millis{c.delayMs});
    f.h.click(14 + c.dx, 8 + c.dy);
    EXPECT_EQ(f.log, c.log) << c.what;
  }
}

TEST(Mouse, AThirdClickStartsAgainAndClicksElsewhereBreakTheRow) {
  MouseFixture f;
  f.pic.onMouseDown = f.other.onMouseDown = f.form.onMouseDown = nullptr;
  f.h.click(14, 8);
  f.h.click(14, 8);
  f.h.click(14, 8);
  EXPECT_EQ(f.log, "pic.Click pic.DblClick pic.Click ");
  f.log.clear();
  f.h.backend.advance(Millis{1000});
  f.h.click(14, 8);
  f.h.click(30, 5);
  f.h.click(14, 8);
  EXPECT_EQ(f.log, "pic.Click other.Click pic.Click ");
}

TEST(Mouse, ClicksOnAHiddenOrDisabledControlDoNothing) {
  MouseFixture f;
  f.pic.enabled = false;
  f.h.click(14, 8);
  f.pic.enabled = true;
  f.pic.setVisible(false);
  f.h.backend.advance(Millis{1000});
  f.h.click(14, 8);  // the form is under it now
  EXPECT_EQ(f.log, "form.MouseDown(1,0,9,5) form.Click ");
}

TEST(Mouse, PressesOnAFormsBorderRaiseNoEvent) {
  MouseFixture f;
  // Corner, top line (where the caption goes), right and bottom border.
  for (Point p : {Point{4, 2}, Point{20, 2}, Point{43, 10}, Point{30, 16}}) {
    f.h.backend.advance(Millis{1000});
    f.h.click(p.x, p.y);
    EXPECT_EQ(f.log, "") << p.x << "," << p.y;
  }
}

TEST(Mouse, AClickOnAFormBelowBringsItToTheFront) {
  MouseFixture f;
  Form second(f.h.app, "Form2");
  place(second, 0, 0, 20, 4);
  second.show();
  ASSERT_EQ(f.h.app.topForm(), &second);
  f.h.click(14, 8);  // Form1's picture box, not covered by Form2
  EXPECT_EQ(f.h.app.topForm(), &f.form);
  EXPECT_EQ(f.log, "pic.MouseDown(1,0,3,2) pic.Click ");
  f.log.clear();
  f.h.backend.advance(Millis{1000});
  f.h.click(10, 1);  // Form2 where it covers Form1's top line
  EXPECT_EQ(f.h.app.topForm(), &second);
  EXPECT_EQ(f.log, "");
}

TEST(Mouse, NoClickWhenTheFormIsHiddenBetweenPressAndRelease) {
  MouseFixture f;
  f.pic.onMouseDown = [&](int, int, int, int) { f.form.hide(); };
  f.h.click(14, 8);
  EXPECT_EQ(f.log, "");
}

TEST(Forms, LoadOnceShowReturnsAtOnceHide) {
  test::Harness h;
  Form form(h.app, "Form2");
  int loads = 0;
  form.onLoad = [&] {
    ++loads;
    form.print("from Load");
  };
  EXPECT_FALSE(form.loaded());
  form.load();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(form.visible());  // loaded, not shown
  form.show();
  form.hide();
  form.show();
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(form.visible());
  EXPECT_EQ(h.app.topForm(), &form);
  EXPECT_EQ(h.text(0, 0, 9), "from Load");
  form.hide();
  EXPECT_EQ(h.app.topForm(), nullptr);
  // Show of a form never loaded loads it first.
  Form other(h.app, "Form3");
  bool loadedBeforeShown = false;
  other.onLoad = [&] { loadedBeforeShown = !other.visible(); };
  other.show();
  EXPECT_TRUE(loadedBeforeShown);
}

TEST(Forms, ShowFromAHandlerReturnsAndTheNewFormTakesTheKeys) {
  FormFixture f;
  Form second(f.h.app, "Form2");
  place(second, 10, 5, 20, 5);
  std::string log;
  f.form.onKeyDown = [&](int& code, int) {
    log += "Form1.KeyDown" + std::to_string(code) + " ";
    if (code != keys::F2) return;
    second.show();
    log += "after Show ";
  };
  second.onKeyDown = [&](int& code, int) {
    log += "Form2.KeyDown" + std::to_string(code) + " ";
    if (code == keys::Esc) second.hide();
  };
  f.h.key(keys::F2);
  f.h.key(keys::F3);
  f.h.key(keys::Esc);
  f.h.key(keys::F3);
  EXPECT_EQ(log, "Form1.KeyDown113 after Show Form2.KeyDown114 Form2.KeyDown27 Form1.KeyDown114 ");
}

TEST(Timers, IntervalInMillisecondsAndZeroStops) {
  test::Harness h;
  Timer timer(h.app);
  std::vector<long long> at;
  timer.onTimer = [&] { at.push_back(h.app.now().count()); };
  h.elapse(Millis{1000});
  EXPECT_TRUE(at.empty());  // Interval 0: never
  timer.setInterval(100);   // counts from now: first at 1100
  h.elapse(Millis{99});
  EXPECT_TRUE(at.empty());
  h.elapse(Millis{1});
  for (int i = 0; i < 3; ++i) h.elapse(Millis{100});
  EXPECT_EQ(at, (std::vector<long long>{1100, 1200, 1300, 1400}));
  timer.setEnabled(false);
  h.elapse(Millis{500});
  EXPECT_EQ(at.size(), 4u);
  timer.setEnabled(true);  // counts again from when it is enabled
  h.elapse(Millis{100});
  EXPECT_EQ(at.back(), 2000);
  timer.setInterval(0);
  h.elapse(Millis{1000});
  EXPECT_EQ(at.size(), 5u);
}

TEST(Timers, TimerEventsComeThroughTheEventLoopBetweenOtherEvents) {
  FormFixture f;
  Timer timer(f.h.app);
  std::string log;
  timer.onTimer = [&] {
    log += "Timer ";
    timer.setInterval(0);  // a handler may stop its own timer
  };
  f.form.onKeyDown = [&](int& code, int) { log += "Key" + std::to_string(code) + " "; };
  timer.setInterval(50);
  f.h.key(keys::F5);
  f.h.elapse(Millis{50});
  f.h.elapse(Millis{50});
  f.h.key(keys::F6);
  EXPECT_EQ(log, "Key116 Timer Key117 ");
}

}  // namespace
}  // namespace daylo::tk
