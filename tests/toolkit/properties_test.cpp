// Properties through setters: Change raised only when a value changes, so that
// chains of Change handlers follow by themselves; Caption and Visible.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/control_array.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A control with a Text property, built the way the text box and the lists build
// theirs: a setter that raises Change only when the value changes. It takes pastes.
class Field : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    raiseChange();
  }
  void copyPropertiesFrom(const Field& o) {
    place(*this, o.left, o.top, o.width, o.height);
    visible_ = false;
  }
  bool canFocus() const override { return true; }
  bool handlePaste(std::string_view t) override {
    setText(text_ + std::string(t));
    return true;
  }
  void paint(Canvas& c) const override {
    Rect r = screenRect();
    c.fill(r, U' ', foreColor, backColor);
    c.text(r.x, r.y, text_, foreColor, backColor);
  }

 private:
  std::string text_;
};

// Drive, directory and file, chained as a file window chains its lists.
struct ChainFixture : FormFixture {
  ChainFixture() {
    for (Field* c : {&drive, &dir, &file}) {
      place(*c, 0, 0, 20, 1);
      form.adopt(*c);
    }
    dir.top = 1;
    file.top = 2;
    drive.onChange = [this] {
      log += "Drive1.Change ";
      dir.setText(drive.text() + "/home");
    };
    dir.onChange = [this] {
      log += "Dir1.Change ";
      file.setText(dir.text() + "/*.*");
    };
    file.onChange = [this] { log += "File1.Change "; };
  }
  Field drive{"Drive1"}, dir{"Dir1"}, file{"File1"};
  std::string log;
};

TEST(Properties, ChangeFollowsAChainAndOnlyWhenTheValueChanges) {
  ChainFixture f;
  f.drive.setText("c:");
  EXPECT_EQ(f.log, "Drive1.Change Dir1.Change File1.Change ");
  EXPECT_EQ(f.file.text(), "c:/home/*.*");
  EXPECT_EQ(f.h.text(0, 2, 11), "c:/home/*.*");
  // The same value again: nothing raised.
  f.log.clear();
  f.drive.setText("c:");
  f.dir.setText("c:/home");
  EXPECT_EQ(f.log, "");
  // A change in the middle goes on from there.
  f.dir.setText("c:/tmp");
  EXPECT_EQ(f.log, "Dir1.Change File1.Change ");
  EXPECT_EQ(f.file.text(), "c:/tmp/*.*");
}

TEST(Properties, HandlersThatSetEachOtherStopWhenNothingChanges) {
  ChainFixture f;
  // File1 writes back into Dir1: the loop ends once the values agree.
  f.file.onChange = [&] {
    f.log += "File1.Change ";
    f.dir.setText(f.file.text().substr(0, f.file.text().size() - 4));
  };
  f.dir.setText("d:/x");
  EXPECT_EQ(f.log, "Dir1.Change File1.Change ");
  EXPECT_EQ(f.dir.text(), "d:/x");
}

TEST(Properties, APasteIntoAControlThatTakesTextIsItsChange) {
  ChainFixture f;
  f.file.setFocus();
  f.h.paste("notes\t1.txt");
  EXPECT_EQ(f.file.text(), "notes\t1.txt");
  EXPECT_EQ(f.log, "File1.Change ");
}

TEST(Properties, ArrayElementsRaiseChangeWithTheirIndex) {
  FormFixture f;
  ControlArray<Field> fields("Text1");
  place(fields.create(1, f.form), 0, 0, 10, 1);
  fields.load(2);
  std::string log;
  fields.onChange = [&](int i) { log += "Change(" + std::to_string(i) + ") "; };
  fields[2].setText("b");
  fields[1].setText("a");
  fields[2].setText("b");
  EXPECT_EQ(log, "Change(2) Change(1) ");
}

TEST(Properties, CaptionAndVisibleThroughSetters) {
  FormFixture f;
  Label label("Label1", "one");
  place(label, 0, 0, 10, 1);
  CommandButton button("Command1", "&Go");
  place(button, 0, 2, 10, 1);
  Frame frame("Frame1", "Box");
  place(frame, 0, 4, 12, 3);
  for (Control* c : {static_cast<Control*>(&label), static_cast<Control*>(&button),
                     static_cast<Control*>(&frame)})
    f.form.adopt(*c);
  int changes = 0;
  label.onChange = [&] { ++changes; };
  label.setCaption("two");
  label.setCaption("two");
  EXPECT_EQ(changes, 1);  // a label's Change, once
  EXPECT_EQ(f.h.text(0, 0, 3), "two");
  // A new caption is a new access key.
  button.setCaption("&Stop");
  EXPECT_EQ(button.accessKey(), 'S');
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  f.h.key('G', shift::Alt);
  f.h.key('S', shift::Alt);
  EXPECT_EQ(clicks, 1);
  frame.setCaption("Days");
  EXPECT_EQ(f.h.text(0, 4, 12), "┌── Days ──┐");
  f.form.borderStyle = BorderStyle::twin;
  f.form.setCaption("Title");
  EXPECT_NE(f.h.row(0).find(" Title "), std::string::npos);
  button.setVisible(false);
  EXPECT_EQ(f.h.text(1, 3, 10), "          ");  // where it was, inside the border now
  EXPECT_FALSE(button.shownOnScreen());
  f.h.key('S', shift::Alt);
  EXPECT_EQ(clicks, 1);  // a hidden button's access key does nothing
}

}  // namespace
}  // namespace daylo::tk
