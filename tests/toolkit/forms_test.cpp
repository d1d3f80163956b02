// Forms in z-order: modal forms (a nested event loop that returns when the form
// hides), modeless forms with the focus back where it was, and the popup above
// them all.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "toolkit/command_button.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A form with two buttons; Esc on either hides the form.
struct Window {
  Window(App& app, const std::string& name, int left, int top) : form(app, name) {
    place(form, left, top, 30, 8);
    form.borderStyle = BorderStyle::single;
    place(first, 1, 1, 10, 1);
    place(second, 1, 3, 10, 1);
    second.tabIndex = 1;
    for (CommandButton* b : {&first, &second}) {
      form.adopt(*b);
      b->onKeyDown = [this](int& code, int) {
        if (code == keys::Esc) form.hide();
      };
    }
  }
  Form form;
  CommandButton first{"Command1", "&First"};
  CommandButton second{"Command2", "&Second"};
};

std::string focusedName(App& app) {
  Control* c = app.focusedControl();
  return c ? c->form()->name() + "." + c->name() : "-";
}

TEST(ModalForms, ShowModalWaitsUntilTheFormIsHiddenAndTheFocusComesBack) {
  FormFixture f;
  Window main(f.h.app, "Main", 0, 0);
  Window dialog(f.h.app, "Dialog", 20, 5);
  main.form.show();
  main.second.setFocus();
  std::string log;
  main.second.onClick = [&] {
    log += "open ";
    bool hidden = f.h.app.showModal(dialog.form);
    log += hidden ? "closed " : "ended ";
  };
  dialog.first.onClick = [&] { log += "dialog.First "; };
  f.h.backend.onIdle = [&, step = 0]() mutable {
    if (!dialog.form.visible()) return;
    switch (step++) {
      case 0:
        EXPECT_TRUE(f.h.app.isModal(dialog.form));
        EXPECT_EQ(focusedName(f.h.app), "Dialog.Command1");
        f.h.backend.pushClick(3, 2);          // Main's First, outside the dialog: nothing
        f.h.backend.pushKey('S', shift::Alt);  // Alt+S is the dialog's own Second
        f.h.backend.pushKey(keys::Enter, 0, "\r");
        break;
      default:
        EXPECT_EQ(focusedName(f.h.app), "Dialog.Command2");
        f.h.backend.pushKey(keys::Esc, 0, "\x1b");
    }
  };
  main.first.onClick = [&] { log += "main.First "; };
  f.h.key(keys::Enter);
  EXPECT_EQ(log, "open closed ");
  EXPECT_FALSE(f.h.app.isModal(dialog.form));
  EXPECT_EQ(focusedName(f.h.app), "Main.Command2");
  // Shown again, it has its own focus back too.
  dialog.form.show();
  EXPECT_EQ(focusedName(f.h.app), "Dialog.Command2");
}

TEST(ModalForms, AModalFormOpensAnotherAndTheProgramCanEndInside) {
  FormFixture f;
  Window main(f.h.app, "Main", 0, 0);
  Window outer(f.h.app, "Outer", 10, 4);
  Window inner(f.h.app, "Inner", 20, 8);
  main.form.show();
  std::string log;
  main.first.onClick = [&] { log += f.h.app.showModal(outer.form) ? "outer closed " : "outer ended "; };
  outer.first.onClick = [&] { log += f.h.app.showModal(inner.form) ? "inner closed " : "inner ended "; };
  inner.first.onClick = [&] { f.h.app.quit(); };
  f.h.backend.onIdle = [&, step = 0]() mutable {
    switch (step++) {
      case 0:
        f.h.backend.pushKey(keys::Enter, 0, "\r");  // Outer's First opens Inner
        break;
      case 1:
        // Both modal, the inner one above and taking the mouse: a click on the outer
        // form's button does nothing.
        EXPECT_EQ(f.h.app.topForm(), &inner.form);
        f.h.backend.pushClick(13, 6);
        f.h.backend.pushKey(keys::Enter, 0, "\r");
        break;
      default:
        break;
    }
  };
  f.h.key(keys::Enter);
  EXPECT_EQ(log, "inner ended outer ended ");
  EXPECT_TRUE(f.h.app.quitting());
}

TEST(ModelessForms, EachHidingGivesTheFocusBackToTheFormBelowWhereItWas) {
  FormFixture f;
  Window one(f.h.app, "One", 0, 0), two(f.h.app, "Two", 10, 4), three(f.h.app, "Three", 20, 8);
  one.form.show();
  one.second.setFocus();
  two.form.show();
  two.second.setFocus();
  three.form.show();
  EXPECT_EQ(f.h.app.zOrder(), (std::vector<Form*>{&f.form, &one.form, &two.form, &three.form}));
  EXPECT_EQ(focusedName(f.h.app), "Three.Command1");
  // A click on a form below brings it to the front with the control clicked.
  f.h.click(13, 6);  // Two's First
  EXPECT_EQ(f.h.app.topForm(), &two.form);
  EXPECT_EQ(focusedName(f.h.app), "Two.Command1");
  f.h.key(keys::Tab);
  f.h.key(keys::Esc);  // hides Two: Three is the top again
  EXPECT_EQ(focusedName(f.h.app), "Three.Command1");
  f.h.key(keys::Esc);
  EXPECT_EQ(focusedName(f.h.app), "One.Command2");
  // A remembered control that can no longer have the focus: the first in Tab order.
  two.form.show();
  one.second.setVisible(false);
  two.form.hide();
  EXPECT_EQ(focusedName(f.h.app), "One.Command1");
}

TEST(Popups, APopupIsAboveEveryFormTakesTheKeysAndAPressOutsideClosesIt) {
  FormFixture f;
  Window main(f.h.app, "Main", 0, 0);
  Window dialog(f.h.app, "Dialog", 10, 2);
  main.form.show();
  Form list(f.h.app, "DropDown");
  place(list, 12, 4, 12, 6);  // over the dialog's buttons
  list.backColor = colors::Cyan;
  CommandButton row("Row1", "&Row");
  place(row, 0, 0, 12, 1);
  list.adopt(row);
  std::string log;
  row.onClick = [&] { log += "row "; };
  dialog.first.onClick = [&] { log += "dialog.First "; };
  main.first.onClick = [&] { log += "main.First "; };
  int closed = 0;
  dialog.second.onClick = [&] { f.h.app.showPopup(list, [&] { ++closed; }); };
  main.second.onClick = [&] { f.h.app.showModal(dialog.form); };
  f.h.backend.pushKey(keys::Tab);
  f.h.backend.pushKey(keys::Enter, 0, "\r");
  f.h.backend.onIdle = [&, step = 0]() mutable {
    switch (step++) {
      case 0:
        dialog.second.setFocus();
        f.h.backend.pushKey(keys::Enter, 0, "\r");  // opens the popup over the modal dialog
        break;
      case 1:
        EXPECT_EQ(f.h.app.popup(), &list);
        EXPECT_EQ(f.h.app.topForm(), &list);
        EXPECT_EQ(f.h.cell(13, 6).bg, colors::Cyan);  // drawn above the dialog
        EXPECT_EQ(focusedName(f.h.app), "DropDown.Row1");
        f.h.backend.pushKey(keys::Enter, 0, "\r");  // the popup's row, not the dialog
        f.h.backend.pushClick(11, 3);               // outside: closes it, nothing more
        break;
      case 2:
        EXPECT_EQ(f.h.app.popup(), nullptr);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(focusedName(f.h.app), "Dialog.Command2");
        dialog.form.hide();
        break;
      default:
        break;
    }
  };
  f.h.run();
  EXPECT_EQ(log, "row ");
  EXPECT_FALSE(dialog.form.visible());
}

TEST(Popups, HidingTheFormBelowClosesThePopupAndAnotherPopupReplacesIt) {
  FormFixture f;
  Window main(f.h.app, "Main", 0, 0);
  main.form.show();
  Form a(f.h.app, "A"), b(f.h.app, "B");
  place(a, 2, 2, 5, 3);
  place(b, 2, 10, 5, 3);
  std::string log;
  f.h.app.showPopup(a, [&] { log += "A closed "; });
  f.h.app.showPopup(b, [&] { log += "B closed "; });
  EXPECT_EQ(log, "A closed ");
  EXPECT_FALSE(a.visible());
  EXPECT_EQ(f.h.app.popup(), &b);
  main.form.hide();
  EXPECT_EQ(log, "A closed B closed ");
  EXPECT_EQ(f.h.app.popup(), nullptr);
  EXPECT_EQ(f.h.app.topForm(), &f.form);
}

}  // namespace
}  // namespace daylo::tk
