#include "toolkit/app.h"

#include <algorithm>

#include "toolkit/message_box.h"
#include "toolkit/text.h"

namespace daylo::tk {

namespace {
constexpr Millis kIdleWait{60 * 60 * 1000};

Point localPoint(const Control& c, Point p) {
  Rect in = c.clientRect();
  return {p.x - in.x, p.y - in.y};
}
}  // namespace

App::App(Backend& backend) : backend_(backend) {}

App::~App() = default;

// --- forms -------------------------------------------------------------------

void App::unregisterForm(Form& f) {
  std::erase(zorder_, &f);
  std::erase(modal_, &f);
  if (popup_ == &f) {
    popup_ = nullptr;
    popupClosed_ = nullptr;
  }
  if (popupOwner_ == &f) popupOwner_ = nullptr;
  forgetClicksOn(f, true);
}

// The form's controls may be gone already: the forms noted with them are compared.
void App::forgetClicksOn(const Form& f, bool lastClickToo) {
  if (captureForm_ == &f) {
    capture_ = nullptr;
    captureForm_ = nullptr;
  }
  if (lastClickToo && lastClickForm_ == &f) {
    lastClick_ = nullptr;
    lastClickForm_ = nullptr;
  }
}

bool App::isModal(const Form& f) const {
  return std::find(modal_.begin(), modal_.end(), &f) != modal_.end();
}

void App::bringToFront(Form& f) {
  if (!f.visible() || &f == popup_) return;
  std::erase(zorder_, &f);
  // A modal form stays above everything opened under it.
  auto pos = zorder_.end();
  if (!modal_.empty() && !isModal(f)) {
    auto m = std::find(zorder_.begin(), zorder_.end(), modal_.front());
    if (m != zorder_.end()) pos = m;
  }
  zorder_.insert(pos, &f);
}

void App::formHidden(Form& f) {
  forgetClicksOn(f, false);
  if (&f == popup_) {
    popup_ = nullptr;
    popupOwner_ = nullptr;
    if (auto closed = std::move(popupClosed_)) closed();
    return;
  }
  std::erase(zorder_, &f);
  if (popup_ && popupOwner_ == &f) popup_->hide();
  if (Form* top = topForm()) top->restoreFocus();
}

Form* App::topForm() const {
  if (popup_) return popup_;
  return zorder_.empty() ? nullptr : zorder_.back();
}

bool App::showModal(Form& f) {
  modal_.push_back(&f);
  f.show();
  runUntil([&] { return !f.visible() || (backend_.closed() && terminated_); });
  std::erase(modal_, &f);
  return !f.visible();
}

void App::showPopup(Form& p, std::function<void()> onClosed) {
  if (popup_ == &p) {
    popupClosed_ = std::move(onClosed);
    return;
  }
  if (popup_) popup_->hide();
  popupOwner_ = topForm();
  popup_ = &p;
  popupClosed_ = std::move(onClosed);
  if (p.visible()) std::erase(zorder_, &p);  // shown as a form before: now above them all
  p.show();
}

Control* App::focusedControl() const {
  Form* f = topForm();
  if (!f) return nullptr;
  Control* c = f->activeControl();
  return (c && c->focusable()) ? c : nullptr;
}

const Screen& App::compose() {
  Canvas c(screen_, Canvas::kScreenRect);
  c.fill(Canvas::kScreenRect, desktopChar, desktopForeColor, desktopBackColor);
  for (Form* f : zorder_) f->paintTree(c);
  if (popup_) popup_->paintTree(c);
  return screen_;
}

// --- the event loop ------------------------------------------------------------

void App::removeTimer(Timer& t) { std::erase(timers_, &t); }

void App::fireTimers() {
  Millis t = now();
  // Copy: a handler may add or remove timers.
  std::vector<Timer*> due;
  for (Timer* tm : timers_)
    if (tm->running() && tm->due_ <= t) due.push_back(tm);
  for (Timer* tm : due) {
    if (std::find(timers_.begin(), timers_.end(), tm) == timers_.end() || !tm->running()) continue;
    tm->due_ = t + Millis{tm->interval_};
    if (tm->onTimer) tm->onTimer();
  }
}

void App::step(Millis maxWait) {
  compose();
  backend_.present(screen_);
  Control* f = focusedControl();
  backend_.setCursor(f ? f->cursor() : std::nullopt);

  Millis wait = maxWait;
  Millis t = now();
  for (Timer* tm : timers_)
    if (tm->running()) wait = std::min(wait, std::max(Millis{0}, tm->due_ - t));

  std::optional<Event> e = backend_.waitEvent(wait);
  if (e) dispatch(*e);
  else if (backend_.closed() && !terminated_) dispatch(Event::terminate());
  fireTimers();
}

void App::run() {
  runUntil([] { return false; });
}

void App::runUntil(const std::function<bool()>& done) {
  while (!quitting_ && !done()) {
    if (backend_.closed() && terminated_) return;
    step(kIdleWait);
  }
}

void App::dispatch(const Event& e) {
  switch (e.type) {
    case Event::Type::Key:
      dispatchKey(e.key);
      break;
    case Event::Type::Mouse:
      dispatchMouse(e.mouse);
      break;
    case Event::Type::Paste:
      dispatchPaste(e.text);
      break;
    case Event::Type::Terminate:
      if (terminated_) break;
      terminated_ = true;
      if (onTerminate) onTerminate();
      else quit();
      break;
  }
}

// --- keys and pastes -----------------------------------------------------------

// The focused control; when it went away (hidden or disabled), the next one.
Control* App::keyTarget() {
  Form* form = topForm();
  if (!form) return nullptr;
  if (!focusedControl() && form->activeControl() != nullptr) form->setActive(form->firstFocusable());
  return focusedControl();
}

void App::dispatchKey(const KeyEvent& k) {
  Form* form = topForm();
  if (!form) return;
  Control* c = keyTarget();
  if (!(c && c->wantsKey(k)) && form->navigate(k)) return;
  if (c && c->interceptKey(k)) return;

  Control* target = c ? c : form;
  // A handler may have moved on (closed the form, opened another): the key ends.
  auto movedOn = [&] { return quitting_ || topForm() != form || (c && focusedControl() != c); };
  if (k.code != 0) {
    int code = k.code;
    if (target->onKeyDown) target->onKeyDown(code, k.shift);
    if (movedOn()) return;
  }
  int ascii = 0;
  if (!k.text.empty() && (k.shift & (shift::Alt)) == 0) {
    Glyph g = decodeGlyph(k.text);
    ascii = static_cast<unsigned char>(k.text[0]) < 0x80 ? k.text[0] : static_cast<int>(g.ch);
  }
  if (ascii != 0) {
    KeyPress p{ascii, k.text};
    if (target->onKeyPress) target->onKeyPress(p);
    if (p.keyAscii == 0 || movedOn()) return;
  }
  target->handleKey(k);
}

void App::dispatchPaste(const std::string& text) {
  if (Control* c = keyTarget()) c->handlePaste(text);
}

// --- the mouse -------------------------------------------------------------------

// The topmost form under the pointer that may take the mouse: only the popup while
// one is open, only the innermost modal form while one is up.
Form* App::formAt(Point p) const {
  if (popup_) return popup_->screenRect().contains(p) ? popup_ : nullptr;
  if (!modal_.empty()) {
    Form* m = modal_.back();
    return m->visible() && m->screenRect().contains(p) ? m : nullptr;
  }
  for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it)
    if ((*it)->screenRect().contains(p)) return *it;
  return nullptr;
}

void App::dispatchMouse(const MouseEvent& m) {
  switch (m.action) {
    case MouseEvent::Action::Press:
      pressMouse(m);
      break;
    case MouseEvent::Action::Release:
      releaseMouse(m);
      break;
    case MouseEvent::Action::Move:
      dragMouse(m);
      break;
    case MouseEvent::Action::WheelUp:
    case MouseEvent::Action::WheelDown:
      turnWheel(m);
      break;
  }
}

void App::pressMouse(MouseEvent m) {
  Point p{m.x, m.y};
  capture_ = nullptr;
  captureForm_ = nullptr;
  if (popup_ && !popup_->screenRect().contains(p)) {
    popup_->hide();  // a press outside a popup only closes it
    return;
  }
  Form* form = formAt(p);
  if (!form) return;
  if (form != topForm()) bringToFront(*form);
  Control* c = form->hitTest(p);
  if (!c || !c->enabled) return;
  if (c->focusable()) c->setFocus();
  bool twice = m.button == 1 && c == lastClick_ && p == lastClickAt_ &&
               now() - lastClickTime_ <= doubleClickTime;
  m.clicks = twice ? 2 : 1;
  if (twice) lastClick_ = nullptr;
  capture_ = c;
  captureForm_ = form;
  captureButton_ = m.button;
  pressWasDouble_ = twice;
  pressUsed_ = false;
  Point local = localPoint(*c, p);
  if (c->handleMouse(m, local)) {
    pressUsed_ = true;
    return;
  }
  if (!holdsMouse(c)) return;
  if (c->onMouseDown) c->onMouseDown(m.button, m.shift, local.x, local.y);
  if (quitting_ || !holdsMouse(c)) return;
  if (twice) c->dblClick();
}

// Whether `c` still holds the mouse: it is the capture, shown, and its form may take
// the mouse (no modal form or popup opened over it meanwhile). Hiding its form
// forgets the capture.
bool App::holdsMouse(const Control* c) const {
  if (!c || capture_ != c || !c->shownOnScreen()) return false;
  if (popup_) return captureForm_ == popup_;
  return modal_.empty() || captureForm_ == modal_.back();
}

void App::dragMouse(const MouseEvent& m) {
  Control* c = capture_;
  if (!holdsMouse(c) || m.button != captureButton_) return;
  Point local = localPoint(*c, {m.x, m.y});
  if (c->handleMouse(m, local) || pressUsed_ || !holdsMouse(c)) return;
  if (c->onMouseMove) c->onMouseMove(m.button, m.shift, local.x, local.y);
}

void App::releaseMouse(const MouseEvent& m) {
  Control* c = capture_;
  if (!c || m.button != captureButton_) return;
  Form* form = captureForm_;
  if (!holdsMouse(c)) {
    capture_ = nullptr;
    captureForm_ = nullptr;
    return;
  }
  Point p{m.x, m.y};
  // A click: released over the control that was pressed (not the second press of a
  // double click, which was its DblClick already).
  bool clicked = m.button == 1 && !pressWasDouble_ && form->hitTest(p) == c;
  if (clicked) {
    lastClick_ = c;
    lastClickForm_ = form;
    lastClickAt_ = p;
    lastClickTime_ = now();
  }
  // The control keeps the mouse while its handlers of the release run.
  Point local = localPoint(*c, p);
  bool used = c->handleMouse(m, local) || pressUsed_;
  if (!used && holdsMouse(c) && c->onMouseUp) c->onMouseUp(m.button, m.shift, local.x, local.y);
  bool still = holdsMouse(c);
  if (capture_ == c) {
    capture_ = nullptr;
    captureForm_ = nullptr;
  }
  if (used || !still || quitting_ || !clicked) return;
  c->click();
}

void App::turnWheel(const MouseEvent& m) {
  Point p{m.x, m.y};
  Form* form = formAt(p);
  if (!form) return;
  // The control under the pointer, else its containers in turn.
  for (Control* c = form->hitTest(p); c; c = c->parent())
    if (c->enabled && c->handleMouse(m, localPoint(*c, p))) return;
}

// --- message box -------------------------------------------------------------------

void App::messageBox(std::string_view text) {
  backend_.messageShown(text);
  MessageBox box(*this, text);
  showModal(box.form());
  box.form().hide();  // still up when the program is ending
}

Timer::Timer(App& app) : app_(app) { app_.addTimer(*this); }
Timer::~Timer() { app_.removeTimer(*this); }

void Timer::setInterval(int ms) {
  interval_ = ms > 0 ? ms : 0;
  due_ = app_.now() + Millis{interval_};
}

void Timer::setEnabled(bool e) {
  if (e && !enabled_) due_ = app_.now() + Millis{interval_};
  enabled_ = e;
}

}  // namespace daylo::tk
