// The modal message box: centred, no title, one OK button, waiting inside the
// handler that opened it; long texts wrap inside the screen.
#include "toolkit/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "toolkit/command_button.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// Where the box is on a screen: the rectangle of its frame, found from its top
// left corner.
Rect findBox(const Screen& s) {
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) {
      if (s.at(x, y).ch != box::TL) continue;
      int x1 = x + 1;
      while (x1 < Screen::kWidth && s.at(x1, y).ch != box::TR) ++x1;
      int y1 = y + 1;
      while (y1 < Screen::kHeight && s.at(x, y1).ch != box::BL) ++y1;
      return {x, y, x1 - x + 1, y1 - y + 1};
    }
  return {};
}

// A form with a button whose Click opens a message box; `answer` runs when the
// box is waiting (the screen shown then is in `seen`) and pushes what closes it.
struct BoxFixture : FormFixture {
  explicit BoxFixture(std::string text = "Disk full") : message(std::move(text)) {
    place(button, 1, 1, 10, 1);
    form.adopt(button);
    button.onClick = [this] {
      log += "before ";
      h.app.messageBox(message);
      log += "after ";
    };
    button.onKeyDown = [this](int& code, int) { log += "Form1.KeyDown" + std::to_string(code) + " "; };
    form.show();
    h.backend.onIdle = [this] {
      if (answered || !answer) return;
      answered = true;
      seen = h.backend.shown();
      log += "waiting ";
      answer();
    };
  }
  void open() {
    h.backend.pushKey(keys::Enter, 0, "\r");  // clicks the focused button
    h.run();
  }
  // Opens the box, closes it with Enter; where the box was on the screen.
  Rect openAndClose() {
    answer = [this] { h.backend.pushKey(keys::Enter, 0, "\r"); };
    open();
    return findBox(seen);
  }
  std::string message;
  CommandButton button{"Command1", "&Go"};
  std::function<void()> answer;
  bool answered = false;
  Screen seen;
  std::string log;
};

struct CloseCase {
  const char* what;
  std::function<void(BoxFixture&)> answer;
};

const CloseCase kCloseCases[] = {
    {"Enter", [](BoxFixture& f) { f.h.backend.pushKey(keys::Enter, 0, "\r"); }},
    {"Esc", [](BoxFixture& f) { f.h.backend.pushKey(keys::Esc, 0, "\x1b"); }},
    {"blank", [](BoxFixture& f) { f.h.backend.pushKey(keys::Space, 0, " "); }},
    {"a click on OK",
     [](BoxFixture& f) {
       Rect r = findBox(f.seen);
       // The OK button's row: three above the bottom line, in the middle.
       f.h.backend.pushClick(r.x + r.w / 2, r.y + r.h - 3);
     }},
};

TEST(MessageBox, WaitsInsideTheHandlerUntilClosed) {
  for (const auto& c : kCloseCases) {
    BoxFixture f;
    f.answer = [&f, &c] { c.answer(f); };
    f.open();
    EXPECT_EQ(f.log, "before waiting after ") << c.what;
    EXPECT_FALSE(f.h.app.quitting()) << c.what;
    // The box is gone and the form has its focus back.
    EXPECT_EQ(f.h.app.topForm(), &f.form) << c.what;
    EXPECT_TRUE(f.button.hasFocus()) << c.what;
    EXPECT_EQ(findBox(f.h.screen()), Rect{}) << c.what;
    EXPECT_EQ(f.h.backend.messages(), std::vector<std::string>{"Disk full"}) << c.what;
  }
}

TEST(MessageBox, CentredWithoutTitleAndOneOkButton) {
  BoxFixture f("Device fault");
  Rect r = f.openAndClose();
  ASSERT_FALSE(r.empty());
  EXPECT_LE(std::abs(r.x - (Screen::kWidth - r.x - r.w)), 1) << r.x << " " << r.w;
  EXPECT_LE(std::abs(r.y - (Screen::kHeight - r.y - r.h)), 1) << r.y << " " << r.h;
  std::string top, all;
  for (int x = r.x + 1; x < r.x + r.w - 1; ++x) top += test::chText(f.seen.at(x, r.y).ch);
  std::string line;
  for (int i = 0; i < r.w - 2; ++i) line += "─";
  EXPECT_EQ(top, line);  // no title
  for (int y = r.y; y < r.y + r.h; ++y) all += test::rowText(f.seen, y) + "\n";
  EXPECT_NE(all.find("Device fault"), std::string::npos) << all;
  EXPECT_NE(all.find("OK"), std::string::npos) << all;
  int buttons = 0;
  for (size_t at = all.find("OK"); at != std::string::npos; at = all.find("OK", at + 1)) ++buttons;
  EXPECT_EQ(buttons, 1) << all;
}

TEST(MessageBox, KeysAndClicksOutsideTheBoxDoNotReachTheFormBelow) {
  BoxFixture f;
  f.answer = [&f] {
    f.h.backend.pushClick(2, 1);                   // Form1's button, outside the box
    f.h.backend.pushKey('G', shift::Alt);           // Form1's access key
    f.h.backend.pushKey(keys::Tab, 0, "\t");        // the focus stays on OK
    f.h.backend.pushKey(keys::F1);                  // a key for the box's OK only
    f.h.backend.pushKey(keys::Enter, 0, "\r");
  };
  f.open();
  EXPECT_EQ(f.log, "before waiting after ");
  EXPECT_EQ(f.h.backend.messages().size(), 1u);
}

TEST(MessageBox, TimersRunWhileItWaits) {
  BoxFixture f;
  Timer timer(f.h.app);
  int fired = 0;
  timer.onTimer = [&] { ++fired; };
  timer.setInterval(100);
  f.answer = [&f] {
    f.h.backend.advance(Millis{250});
    f.h.backend.pushKey(keys::F1);  // one more pass of the loop, then OK
    f.h.backend.pushKey(keys::Enter, 0, "\r");
  };
  f.open();
  EXPECT_GE(fired, 1);
  EXPECT_EQ(f.log, "before waiting after ");
}

TEST(MessageBox, ATextTallerThanTheScreenLeavesItsFrameAndOkButtonWhole) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
  BoxFixture f(text);
  Rect r = f.openAndClose();
  ASSERT_FALSE(r.empty());
  EXPECT_GE(r.y, 0);
  EXPECT_LE(r.y + r.h, Screen::kHeight);
  std::string okRow = test::rowText(f.seen, r.y + r.h - 3);
  EXPECT_NE(okRow.find("OK"), std::string::npos) << okRow;
  EXPECT_EQ(okRow.find("line"), std::string::npos) << okRow;
  EXPECT_EQ(test::rowText(f.seen, r.y + r.h - 2).find("line"), std::string::npos);
  EXPECT_EQ(f.log, "before waiting after ");
}

TEST(MessageBox, StaysOnTopOfAFormShownWhileItWaits) {
  BoxFixture f;
  Form other(f.h.app, "Form2");
  place(other, 0, 0, 80, 25);  // would cover the box
  std::string otherKeys;
  other.onKeyDown = [&](int& code, int) { otherKeys += std::to_string(code) + " "; };
  Timer timer(f.h.app);
  timer.onTimer = [&] {
    timer.setInterval(0);
    other.show();
  };
  timer.setInterval(10);
  f.answer = [&f] {
    f.h.backend.advance(Millis{10});
    f.h.backend.pushKey(keys::F1);  // the timer runs after this key
    f.h.backend.pushKey(keys::F2);
  };
  f.h.backend.onIdle = [&, first = f.h.backend.onIdle] {
    if (!f.answered) return first();
    if (other.visible() && findBox(f.h.backend.shown()) != Rect{} && f.log.find("seen") == std::string::npos) {
      f.log += "seen ";
      f.h.backend.pushKey(keys::Enter, 0, "\r");
    }
  };
  f.open();
  EXPECT_EQ(f.log, "before waiting seen after ");
  EXPECT_EQ(otherKeys, "");  // F1, F2 and Enter went to the box
  EXPECT_EQ(f.h.app.topForm(), &other);
}

TEST(MessageBox, ALongPathWrapsInsideTheScreen) {
  std::string path = "/home/user/";
  while (path.size() < 150) path += "averyveryverylongdirectoryname/";
  path.resize(150);
  std::string text = "Path not found " + path;
  BoxFixture f(text);
  Rect r = f.openAndClose();
  ASSERT_FALSE(r.empty());
  EXPECT_GE(r.x, 0);
  EXPECT_LE(r.x + r.w, Screen::kWidth);
  // The whole text is inside the box, line after line.
  std::string shown;
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    std::string row;
    for (int x = r.x + 1; x < r.x + r.w - 1; ++x) row += test::chText(f.seen.at(x, y).ch);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    size_t lead = row.find_first_not_of(' ');
    if (lead == std::string::npos || row.find("OK") != std::string::npos) continue;
    shown += row.substr(lead);
  }
  EXPECT_EQ(shown, "Path not found" + path);
  EXPECT_EQ(f.h.backend.messages().back(), text);
}

}  // namespace
}  // namespace daylo::tk
