// Input owned by controls: the order in which a control's own handlers and the
// user's events see keys, the mouse and pastes; the mouse capture while a button
// is held; the wheel; typing through the real key decoder.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/frame.h"
#include "toolkit/picture_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A control that logs what reaches it: its own handlers as "own.*", the user's
// events as "ev.*", each prefixed with its name.
struct Probe : Control {
  Probe(std::string name, std::string& log) : Control(std::move(name)), log_(log) {
    onClick = [this] { note("ev.Click"); };
    onDblClick = [this] { note("ev.DblClick"); };
    onKeyDown = [this](int& code, int) { note("ev.KeyDown" + std::to_string(code)); };
    onKeyPress = [this](KeyPress& k) {
      note("ev.KeyPress" + std::to_string(k.keyAscii));
      if (swallowKeyPress) k.keyAscii = 0;
    };
    auto mouse = [this](std::string what) {
      return [this, what](int b, int, int x, int y) {
        note("ev." + what + "(" + std::to_string(b) + "," + std::to_string(x) + "," + std::to_string(y) + ")");
      };
    };
    onMouseDown = mouse("MouseDown");
    onMouseMove = mouse("MouseMove");
    onMouseUp = mouse("MouseUp");
  }

  bool canFocus() const override { return true; }
  bool wantsKey(const KeyEvent& k) const override { return keepsTab && k.code == keys::Tab; }
  bool interceptKey(const KeyEvent& k) override {
    if (k.code != interceptCode) return false;
    note("own.Intercept" + std::to_string(k.code));
    return true;
  }
  bool handleKey(const KeyEvent& k) override {
    note("own.Key" + std::to_string(k.code));
    return true;
  }
  bool handleMouse(const MouseEvent& m, Point local) override {
    static constexpr const char* kNames[] = {"Press", "Release", "Move", "WheelUp", "WheelDown"};
    std::string what = std::string("own.") + kNames[static_cast<int>(m.action)] + "(" +
                       std::to_string(local.x) + "," + std::to_string(local.y) + ")";
    if (m.action == MouseEvent::Action::Press && m.clicks == 2) what += "x2";
    note(what);
    bool wheel = m.action == MouseEvent::Action::WheelUp || m.action == MouseEvent::Action::WheelDown;
    return wheel ? takesWheel : (m.action == MouseEvent::Action::Press ? usesPress : false);
  }
  bool handlePaste(std::string_view text) override {
    if (!takesText) return false;
    note("own.Paste[" + std::string(text) + "]");
    return true;
  }
  void paint(Canvas&) const override {}

  void note(const std::string& s) { log_ += name() + "." + s + " "; }

  std::string& log_;
  bool keepsTab = false;
  int interceptCode = -1;
  bool swallowKeyPress = false;
  bool usesPress = false;
  bool takesWheel = false;
  bool takesText = false;
};

// Two probes side by side on a shown form: A at (10, 5) 10x4, B at (30, 5).
struct InputFixture : FormFixture {
  InputFixture() {
    place(a, 10, 5, 10, 4);
    place(b, 30, 5, 10, 4);
    a.tabIndex = 0;
    b.tabIndex = 1;
    form.adopt(a);
    form.adopt(b);
    form.show();
    a.setFocus();
    log.clear();
  }
  std::string log;
  Probe a{"A", log};
  Probe b{"B", log};
};

TEST(ControlInput, TheControlsOwnMouseHandlerRunsFirstWithItsLocalPosition) {
  InputFixture f;
  f.h.click(13, 7);
  EXPECT_EQ(f.log, "A.own.Press(3,2) A.ev.MouseDown(1,3,2) A.own.Release(3,2) A.ev.MouseUp(1,3,2) A.ev.Click ");
  // A press the control uses raises nothing: no MouseDown, no MouseUp, no Click.
  f.log.clear();
  f.a.usesPress = true;
  f.h.backend.advance(Millis{1000});
  f.h.click(11, 5);
  EXPECT_EQ(f.log, "A.own.Press(1,0) A.own.Release(1,0) ");
}

TEST(ControlInput, ASecondPressIsADoubleClickForTheControlToo) {
  InputFixture f;
  f.h.click(13, 7);
  f.log.clear();
  f.h.click(13, 7);
  EXPECT_EQ(f.log, "A.own.Press(3,2)x2 A.ev.MouseDown(1,3,2) A.ev.DblClick A.own.Release(3,2) A.ev.MouseUp(1,3,2) ");
  // A control that uses its presses still gets double clicks: a list box selects the
  // row, then raises DblClick itself.
  f.a.usesPress = true;
  f.h.backend.advance(Millis{1000});
  f.h.click(13, 7);
  f.log.clear();
  f.h.click(13, 7);
  EXPECT_EQ(f.log, "A.own.Press(3,2)x2 A.own.Release(3,2) ");
}

TEST(ControlInput, TheMouseStaysWithThePressedControlWhileTheButtonIsHeld) {
  InputFixture f;
  // Dragged from A over B and beyond the form's edge: A gets every move, in its own
  // coordinates, also outside it; B sees nothing; no Click when released over B.
  f.h.drag({12, 6}, {{15, 6}, {31, 6}, {-1, 30}});
  EXPECT_EQ(f.log,
            "A.own.Press(2,1) A.ev.MouseDown(1,2,1) A.own.Move(5,1) A.ev.MouseMove(1,5,1) "
            "A.own.Move(21,1) A.ev.MouseMove(1,21,1) A.own.Move(-11,25) A.ev.MouseMove(1,-11,25) "
            "A.own.Release(-11,25) A.ev.MouseUp(1,-11,25) ");
  EXPECT_EQ(f.h.app.mouseCapture(), nullptr);
  // Back over A before the release: a Click.
  f.log.clear();
  f.h.drag({12, 6}, {{31, 6}, {12, 8}});
  EXPECT_NE(f.log.find("A.ev.MouseUp(1,2,3) A.ev.Click "), std::string::npos) << f.log;
  // Moves with no press, and a release of another button, go nowhere.
  f.log.clear();
  f.h.backend.pushMouse(MouseEvent::Action::Move, 12, 6);
  test::press(f.h, 12, 6);
  test::release(f.h, 12, 6, 2);
  f.h.backend.pushMouse(MouseEvent::Action::Move, 13, 6, 2);
  f.h.run();
  EXPECT_EQ(f.log, "A.own.Press(2,1) A.ev.MouseDown(1,2,1) ");
  EXPECT_EQ(f.h.app.mouseCapture(), &f.a);
}

TEST(ControlInput, HidingThePressedControlOrOpeningAModalFormEndsTheCapture) {
  InputFixture f;
  test::press(f.h, 12, 6);
  f.a.setVisible(false);
  f.h.backend.pushMouse(MouseEvent::Action::Move, 13, 6);
  test::release(f.h, 12, 6);
  EXPECT_EQ(f.log, "A.own.Press(2,1) A.ev.MouseDown(1,2,1) ");
  // A MouseDown that opens a modal form: the release belongs to that loop, and the
  // control under the form is not clicked.
  f.a.setVisible(true);
  f.log.clear();
  Form box(f.h.app, "Form2");
  place(box, 50, 15, 20, 5);
  f.a.onMouseDown = [&](int, int, int, int) {
    f.log += "modal ";
    f.h.app.showModal(box);
    f.log += "back ";
  };
  box.onKeyDown = [&](int&, int) { box.hide(); };
  f.h.backend.onIdle = [&] {
    if (box.visible()) f.h.backend.pushKey(keys::F2);
  };
  f.h.backend.advance(Millis{1000});
  f.h.click(12, 6);
  EXPECT_EQ(f.log, "A.own.Press(2,1) modal back ");
}

TEST(ControlInput, TheWheelGoesToTheControlUnderThePointerThenItsContainers) {
  FormFixture f;
  std::string log;
  Frame frame("Frame1");
  place(frame, 5, 5, 30, 10);
  f.form.adopt(frame);
  Probe inner("In", log);
  place(inner, 2, 2, 8, 3);  // screen (8, 8)
  frame.adopt(inner);
  f.h.backend.pushMouse(MouseEvent::Action::WheelDown, 9, 9, 0);
  f.h.run();
  EXPECT_EQ(log, "In.own.WheelDown(1,1) ");  // not taken: the frame and form ignore it
  log.clear();
  inner.takesWheel = true;
  f.h.backend.pushMouse(MouseEvent::Action::WheelUp, 9, 9, 0);
  f.h.run();
  EXPECT_EQ(log, "In.own.WheelUp(1,1) ");
  EXPECT_EQ(f.h.app.mouseCapture(), nullptr);  // the wheel presses nothing
}

TEST(ControlInput, KeysPassTheFormTheControlsInterceptKeyDownKeyPressAndItsOwnHandler) {
  InputFixture f;
  test::keyWithText(f.h, 'X', "x");
  EXPECT_EQ(f.log, "A.ev.KeyDown88 A.ev.KeyPress120 A.own.Key88 ");
  // KeyAscii 0 swallows the key before the control's own handling.
  f.log.clear();
  f.a.swallowKeyPress = true;
  test::keyWithText(f.h, 'X', "x");
  EXPECT_EQ(f.log, "A.ev.KeyDown88 A.ev.KeyPress120 ");
  // A key the control intercepts raises no event (a command button's Enter).
  f.log.clear();
  f.a.interceptCode = keys::F5;
  f.h.key(keys::F5);
  EXPECT_EQ(f.log, "A.own.Intercept116 ");
  // Tab is the form's: it moves the focus, raising nothing...
  f.log.clear();
  f.h.key(keys::Tab);
  EXPECT_EQ(f.log, "");
  EXPECT_TRUE(f.b.hasFocus());
  // ... unless the control keeps it.
  f.b.keepsTab = true;
  test::keyWithText(f.h, keys::Tab, "\t");
  EXPECT_EQ(f.log, "B.ev.KeyDown9 B.ev.KeyPress9 B.own.Key9 ");
  EXPECT_TRUE(f.b.hasFocus());
}

TEST(ControlInput, APasteGoesWholeToTheFocusedControlAndNeverActsAsKeys) {
  InputFixture f;
  CommandButton quit("Command1", "&Quit");
  place(quit, 50, 5, 8, 1);
  quit.tabIndex = 2;
  bool quitClicked = false;
  quit.onClick = [&] { quitClicked = true; };
  f.form.adopt(quit);
  f.b.setFocus();
  f.log.clear();
  // B takes no text: the paste does nothing at all.
  f.h.paste("a\tb\r\n\tc\n");
  EXPECT_EQ(f.log, "");
  EXPECT_TRUE(f.b.hasFocus());
  EXPECT_FALSE(quitClicked);
  // One that takes text gets it whole, TABs and line breaks as they came.
  f.b.takesText = true;
  f.h.paste("a\tb\r\n\tc\n");
  EXPECT_EQ(f.log, "B.own.Paste[a\tb\r\n\tc\n] ");
  EXPECT_TRUE(f.b.hasFocus());
  // A paste on a focused button does not press it.
  quit.setFocus();
  f.h.paste("\r\n \n");
  EXPECT_FALSE(quitClicked);
}

TEST(ControlInput, TypedBytesGoThroughTheKeyDecoder) {
  InputFixture f;
  // A letter, PgDn as the terminal sends it, Shift+Tab (CSI Z); then a lone Esc.
  f.h.type("q\x1b[6~\x1b[Z");
  EXPECT_EQ(f.log, "A.ev.KeyDown81 A.ev.KeyPress113 A.own.Key81 A.ev.KeyDown34 A.own.Key34 ");
  EXPECT_TRUE(f.b.hasFocus());  // Shift+Tab from A goes round to B
  f.log.clear();
  f.h.type("\x1b");
  EXPECT_EQ(f.log, "B.ev.KeyDown27 B.ev.KeyPress27 B.own.Key27 ");
}

TEST(ControlInput, CommandButtonsClickOnEnterWithoutKeyDownAndOnTheBlankAfterIt) {
  FormFixture f;
  CommandButton button("Command1", "&Go");
  place(button, 0, 0, 8, 1);
  std::string log;
  button.onKeyDown = [&](int& code, int) { log += "KeyDown" + std::to_string(code) + " "; };
  button.onClick = [&] { log += "Click "; };
  f.form.adopt(button);
  f.form.show();
  f.h.type("\r ");
  EXPECT_EQ(log, "Click KeyDown32 Click ");
  log.clear();
  f.h.key(keys::Enter, shift::Shift);  // Shift+Enter is not the button's
  EXPECT_EQ(log, "KeyDown13 ");
}

}  // namespace
}  // namespace daylo::tk
