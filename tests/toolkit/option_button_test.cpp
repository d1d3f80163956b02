// Option buttons in frames: one group per container, Value set by the program and
// by the user, the events it raises, Tab into a group and the arrows inside it.
#include "toolkit/option_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/frame.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A button, a frame of three options (A, B, C), a frame of two (Yes, No) and a
// last button, in that Tab order; every Change and Click is logged as "Change A",
// "Click A"...
struct GroupFixture : FormFixture {
  GroupFixture() {
    place(first, 0, 0, 8, 1);
    place(frame1, 0, 2, 30, 3);
    place(frame2, 0, 6, 30, 3);
    place(last, 0, 10, 8, 1);
    form.adopt(first);
    form.adopt(frame1);
    form.adopt(frame2);
    form.adopt(last);
    int tab = 0;
    first.tabIndex = tab++;
    frame1.tabIndex = tab++;
    for (OptionButton* o : {&a, &b, &c}) add(frame1, *o, tab++);
    frame2.tabIndex = tab++;
    for (OptionButton* o : {&yes, &no}) add(frame2, *o, tab++);
    last.tabIndex = tab++;
    a.setValue(true);
    no.setValue(true);
    log.clear();
    form.show();
    first.setFocus();
    h.run();
  }
  void add(Frame& f, OptionButton& o, int tab) {
    place(o, 1 + 9 * static_cast<int>(f.children().size()), 0, 8, 1);
    o.tabIndex = tab;
    f.adopt(o);
    std::string name = o.caption();
    o.onChange = [this, name] { log.push_back("Change " + name); };
    o.onClick = [this, name] { log.push_back("Click " + name); };
  }
  std::string values() {
    std::string out;
    for (OptionButton* o : {&a, &b, &c, &yes, &no}) out += o->value() ? '1' : '0';
    return out;
  }
  std::string focused() {
    Control* f = h.app.focusedControl();
    if (auto* o = dynamic_cast<OptionButton*>(f)) return o->caption();
    return f ? f->name() : "";
  }

  CommandButton first{"Command1", "First"};
  Frame frame1{"Frame1", "Letters"};
  OptionButton a{"Option1", "A"}, b{"Option2", "B"}, c{"Option3", "C"};
  Frame frame2{"Frame2", "Display?"};
  OptionButton yes{"Option4", "Yes"}, no{"Option5", "No"};
  CommandButton last{"Command2", "Last"};
  std::vector<std::string> log;
};

TEST(OptionButton, ValueSetByTheProgram) {
  struct Step {
    const char* what;
    OptionButton GroupFixture::*button;
    bool value;
    std::string values;  // A B C Yes No after the step
    std::vector<std::string> events;
  };
  using F = GroupFixture;
  const Step steps[] = {
      {"True clears the others of its frame only", &F::b, true, "01001",
       {"Change A", "Change B", "Click B"}},
      {"True again raises nothing", &F::b, true, "01001", {}},
      {"False on an unselected one changes nothing", &F::c, false, "01001", {}},
      {"False selects the next of the group", &F::b, false, "00101",
       {"Change B", "Change C", "Click C"}},
      {"... wrapping round to the first", &F::c, false, "10001",
       {"Change C", "Change A", "Click A"}},
      {"False on a pair selects the partner", &F::no, false, "10010",
       {"Change No", "Change Yes", "Click Yes"}},
      {"and back", &F::yes, false, "10001", {"Change Yes", "Change No", "Click No"}},
      {"the other frame is untouched", &F::yes, true, "10010", {"Change No", "Change Yes", "Click Yes"}},
  };
  GroupFixture f;
  for (const Step& s : steps) {
    f.log.clear();
    (f.*s.button).setValue(s.value);
    EXPECT_EQ(f.values(), s.values) << s.what;
    EXPECT_EQ(f.log, s.events) << s.what;
  }
}

TEST(OptionButton, ALoneButtonJustClears) {
  FormFixture f;
  OptionButton alone("Option1", "Alone");
  f.form.adopt(alone);
  alone.setValue(true);
  alone.setValue(false);
  EXPECT_FALSE(alone.value());
}

TEST(OptionButton, ShowsItsStateAndCaption) {
  GroupFixture f;
  EXPECT_EQ(f.h.text(2, 3, 8), "(\u2022) A   ");
  EXPECT_EQ(f.h.text(11, 3, 8), "( ) B   ");
  EXPECT_EQ(f.h.text(2, 7, 8), "( ) Yes ");
  EXPECT_EQ(f.h.text(11, 7, 8), "(\u2022) No  ");
  f.c.setFocus();
  f.h.elapse(Millis{0});  // one pass of the loop places the cursor
  EXPECT_EQ(f.h.backend.cursor(), (Point{21, 3}));  // on the mark of the focused one
}

// Keys from the first button: what has the focus and which options are selected.
TEST(OptionButton, TabStopsAtTheSelectedButtonAndArrowsMoveInsideTheGroup) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;  // code, shift
    std::string focused;
    std::string values;
  };
  const int S = shift::Shift;
  const Case cases[] = {
      {"Tab enters the first frame at its selection", {{keys::Tab, 0}}, "A", "10001"},
      {"a second Tab goes to the next frame's selection", {{keys::Tab, 0}, {keys::Tab, 0}}, "No", "10001"},
      {"then out of the groups", {{keys::Tab, 0}, {keys::Tab, 0}, {keys::Tab, 0}}, "Command2", "10001"},
      {"Shift+Tab from the last button", {{keys::Tab, S}, {keys::Tab, S}}, "No", "10001"},
      {"Down selects the next", {{keys::Tab, 0}, {keys::Down, 0}}, "B", "01001"},
      {"Right too", {{keys::Tab, 0}, {keys::Right, 0}, {keys::Right, 0}}, "C", "00101"},
      {"Up wraps to the last", {{keys::Tab, 0}, {keys::Up, 0}}, "C", "00101"},
      {"Left wraps too", {{keys::Tab, 0}, {keys::Left, 0}, {keys::Left, 0}}, "B", "01001"},
      {"Tab after an arrow leaves the group",
       {{keys::Tab, 0}, {keys::Down, 0}, {keys::Tab, 0}}, "No", "01001"},
      {"Shift+Tab comes back at the new selection",
       {{keys::Tab, 0}, {keys::Down, 0}, {keys::Tab, 0}, {keys::Tab, S}}, "B", "01001"},
      {"arrows stay in their group", {{keys::Tab, 0}, {keys::Tab, 0}, {keys::Down, 0}, {keys::Down, 0}},
       "No", "10001"},
  };
  for (const Case& c : cases) {
    GroupFixture f;
    for (auto [code, sh] : c.keys) f.h.key(code, sh);
    EXPECT_EQ(f.focused(), c.focused) << c.what;
    EXPECT_EQ(f.values(), c.values) << c.what;
  }
}

TEST(OptionButton, AGroupWithoutSelectionIsEnteredAtItsFirstButton) {
  GroupFixture f;
  f.a.setValue(true);
  f.a.setValue(false);  // B now
  ASSERT_EQ(f.values(), "01001");
  // A group in which nothing is selected yet.
  Frame frame3("Frame3", "None");
  OptionButton x("Option6", "X"), y("Option7", "Y");
  place(frame3, 40, 2, 30, 3);
  f.form.adopt(frame3);
  frame3.tabIndex = 100;
  f.add(frame3, x, 101);
  f.add(frame3, y, 102);
  f.last.setFocus();
  f.h.key(keys::Tab);
  EXPECT_EQ(f.focused(), "X");
  EXPECT_FALSE(x.value());  // entering selects nothing
  f.h.key(keys::Space);
  EXPECT_TRUE(x.value());
}

TEST(OptionButton, TheUserSelectsByClickSpaceAndAccessLetter) {
  GroupFixture f;
  f.h.click(12, 3);  // on B
  EXPECT_EQ(f.values(), "01001");
  EXPECT_EQ(f.focused(), "B");
  EXPECT_EQ(f.log, (std::vector<std::string>{"Change A", "Change B", "Click B"}));
  f.log.clear();
  f.h.click(12, 3);  // the selected one again: nothing
  EXPECT_TRUE(f.log.empty());

  f.yes.setFocus();
  f.h.key(keys::Space);
  EXPECT_EQ(f.values(), "01010");

  f.c.setCaption("&C");
  f.first.setFocus();
  f.h.key('C', shift::Alt);
  EXPECT_EQ(f.values(), "00110");
  EXPECT_EQ(f.focused(), "&C");
}

TEST(OptionButton, DisabledButtonsAreSkippedByTheArrows) {
  GroupFixture f;
  f.b.enabled = false;
  f.a.setFocus();
  f.h.key(keys::Down);
  EXPECT_EQ(f.focused(), "C");
  EXPECT_EQ(f.values(), "00101");
  f.h.click(12, 3);  // a click on the disabled one does nothing
  EXPECT_EQ(f.values(), "00101");
}

}  // namespace
}  // namespace daylo::tk
