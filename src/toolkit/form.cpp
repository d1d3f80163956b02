/*
 * Runs a window: loading and showing it, moving the focus, finding controls by key or mouse
 * position, and painting its background and frame. The Tab order is not stored but worked out from
 * the control tree at each use, so a change to tabIndex, enabled or visibility counts from the
 * next key. Focus changes here go through setActive, which raises the focus events.
 */
#include "toolkit/form.h"

#include <algorithm>

#include "toolkit/app.h"
#include "toolkit/text_layout.h"

namespace daylo::tk {

Form::Form(App& app, std::string name) : PrintableControl(std::move(name)), app_(app) {
  // Ends the walk up the parents in Control::form().
  form_ = this;
  visible_ = false;
  width = Screen::kWidth;
  height = Screen::kHeight;
}

Form::~Form() { app_.unregisterForm(*this); }

void Form::setWindowState(WindowState s) {
  windowState_ = s;
  if (s == WindowState::maximized) {
    left = top = 0;
    width = Screen::kWidth;
    height = Screen::kHeight;
  }
  sync();
}

void Form::load() {
  if (loaded_) return;
  // Set before onLoad runs, so a handler that shows this form does not load it a second time.
  loaded_ = true;
  sync();
  if (onLoad) onLoad();
}

void Form::show() { setVisible(true); }

void Form::hide() { setVisible(false); }

void Form::setVisible(bool v) {
  // The load handler runs while visible_ still has its old value.
  if (v) load();
  bool was = visible_;
  visible_ = v;
  if (v) {
    app_.bringToFront(*this);
    // Must come after visible_ is set: focusable() asks for every container up to the form to be
    // visible, so in a hidden form no control would qualify. An active control that still can take
    // the focus keeps it.
    if (!active_ || !active_->focusable()) setActive(firstFocusable());
  } else if (was) {
    app_.formHidden(*this);
  }
}

Rect Form::clientRect() const {
  Rect r = screenRect();
  if (borderStyle != BorderStyle::none) return r.inset(1);
  return r;
}

void Form::setActive(Control* c) {
  if (c == active_) return;
  Control* old = active_;
  active_ = c;
  if (old) {
    old->focusChanged(false);
    if (old->onLostFocus) old->onLostFocus();
  }
  // The LostFocus handler may have moved the focus itself; then `c` is no longer active and gets
  // no GotFocus.
  if (c && active_ == c) {
    c->focusChanged(true);
    if (c->onGotFocus) c->onGotFocus();
  }
}

void Form::restoreFocus() {
  if (!active_ || !active_->focusable()) setActive(firstFocusable());
}

std::vector<Control*> Form::controls() const {
  std::vector<Control*> all;
  // Depth-first, in the order the controls were added.
  std::function<void(const Control*)> walk = [&](const Control* c) {
    for (Control* ch : c->children()) {
      all.push_back(ch);
      walk(ch);
    }
  };
  walk(this);
  return all;
}

std::vector<Control*> Form::tabOrder() const {
  std::vector<Control*> stops;
  for (Control* c : controls())
    if (c->focusable() && c->inTabOrder()) stops.push_back(c);
  // Stable, so controls with the same tabIndex keep the depth-first order of controls().
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex < b->tabIndex; });
  return stops;
}

Control* Form::firstFocusable() const {
  auto order = tabOrder();
  return order.empty() ? nullptr : order.front();
}

void Form::focusNext(int direction) {
  auto order = tabOrder();
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), active_);
  int n = static_cast<int>(order.size());
  // With the active control not among the stops, -1 leads forward to the first stop and 0 leads
  // backward to the last.
  int i = it == order.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(it - order.begin());
  // The added n keeps the remainder from going negative: with 4 stops, back from 0 gives (-1 + 4)
  // % 4 = 3.
  int next = ((i + direction) % n + n) % n;
  setActive(order[static_cast<size_t>(next)]);
}

bool Form::pressAccessKey(char letter) {
  auto all = controls();
  auto it = std::find_if(all.begin(), all.end(), [&](const Control* c) {
    // The first match in tree order wins. canFocus() is not asked, so a control that only reacts
    // to Click can be reached too.
    return c->accessKey() == letter && c->enabled && c->shownOnScreen();
  });
  if (it == all.end()) return false;
  (*it)->accessKeyPressed();
  return true;
}

bool Form::navigate(const KeyEvent& k) {
  if (k.code == keys::Tab && (k.shift & (shift::Ctrl | shift::Alt)) == 0) {
    focusNext((k.shift & shift::Shift) ? -1 : +1);
    return true;
  }
  if ((k.shift & shift::Alt) == 0) return false;
  char letter = accessCharacter(k);
  return letter != 0 && pressAccessKey(letter);
}

// The character an Alt key stands for, upper case: its text (Alt+'-' is '-'), else a
// letter's or digit's key code; 0 for other keys (Alt+Insert is no '-').
char accessCharacter(const KeyEvent& k) {
  if (!k.text.empty()) {
    char ch = k.text[0];
    // Only a single printable ASCII byte counts; a multi-byte UTF-8 character gives 0.
    if (k.text.size() != 1 || ch <= ' ' || ch > '~') return 0;
    return upperAscii(ch);
  }
  bool letterOrDigit = (k.code >= 'A' && k.code <= 'Z') || (k.code >= '0' && k.code <= '9');
  return letterOrDigit ? static_cast<char>(k.code) : 0;
}

void Form::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  if (borderStyle != BorderStyle::none) {
    c.frame(r, foreColor, backColor, borderStyle == BorderStyle::twin);
    c.caption(r, caption_, foreColor, backColor);
  }
  paintPrinted(c);
}

Control* Form::hitTest(Point p) {
  std::function<Control*(Control*)> deepest = [&](Control* c) -> Control* {
    const auto& kids = c->children();
    // Last child first, the reverse of the painting order, so the control seen on top gets the
    // hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      Control* ch = *it;
      if (!ch->visible()) continue;
      // The same clipping as in painting: a part of a child outside its container's inside cannot
      // be hit.
      if (!ch->screenRect().intersect(c->clientRect()).contains(p)) continue;
      if (Control* d = deepest(ch)) return d;
    }
    return c;
  };
  // A point on the form's own frame gives null, not the form.
  if (!clientRect().contains(p)) return nullptr;
  return deepest(this);
}

}  // namespace daylo::tk
