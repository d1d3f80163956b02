/*
 * Climbs the parent links on each call to find a control's form, screen place and visibility, so a
 * moved container needs no updates below it; painting descends the same tree, narrowing the clip.
 */
#include "toolkit/control.h"

#include "toolkit/app.h"
#include "toolkit/form.h"

namespace daylo::tk {

Form* Control::form() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  return c->form_;
}

App* Control::app() const {
  Form* f = form();
  return f ? &f->owner() : nullptr;
}

Rect Control::screenRect() const {
  if (!parent_) return {left, top, width, height};
  Rect inside = parent_->clientRect();
  return {inside.x + left, inside.y + top, width, height};
}

bool Control::shownOnScreen() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool Control::hasFocus() const {
  Form* f = form();
  return f && f->activeControl() == this && app() && app()->topForm() == f;
}

bool Control::setFocus() {
  Form* f = form();
  if (!f || !focusable()) return false;
  f->setActive(this);
  // A hidden form is not raised, since the z-order holds visible forms only.
  if (App* a = app(); a && f->visible() && a->topForm() != f) a->bringToFront(*f);
  return true;
}

void Control::accessKeyPressed() {
  if (focusable()) setFocus();
  click();
}

void Control::adopt(Control& child) {
  child.parent_ = this;
  // A bare pointer, not owned; later children paint over earlier ones.
  children_.push_back(&child);
}

void Control::paintTree(Canvas& c) const {
  if (visible_) paintImage(c);
}

void Control::paintImage(Canvas& c) const {
  Canvas own = c.clipped(screenRect()).marked(marks);
  paint(own);
  // Cut from `c`, not `own`, so this control's marks do not spread to its children.
  Canvas inside = c.clipped(clientRect());
  for (const Control* child : children_) child->paintTree(inside);
}

}  // namespace daylo::tk
