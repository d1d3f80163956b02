#include "toolkit/app.h"

#include <algorithm>

#include "toolkit/command_button.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"

namespace daylo::tk {

namespace {
constexpr Millis kIdleWait{60 * 60 * 1000};
}

App::App(Backend& backend) : backend_(backend) {}

App::~App() = default;

void App::unregisterForm(Form& f) {
  std::erase(zorder_, &f);
  std::erase(modal_, &f);
  forgetClicksOn(f, true);
}

// The form's controls may be gone already: the forms noted with them are compared.
void App::forgetClicksOn(const Form& f, bool lastClickToo) {
  if (pressedForm_ == &f) {
    pressed_ = nullptr;
    pressedForm_ = nullptr;
  }
  if (lastClickToo && lastClickForm_ == &f) {
    lastClick_ = nullptr;
    lastClickForm_ = nullptr;
  }
}

void App::bringToFront(Form& f) {
  if (!f.visible()) return;
  std::erase(zorder_, &f);
  // A modal form stays above everything opened under it.
  auto pos = zorder_.end();
  if (!modal_.empty() && std::find(modal_.begin(), modal_.end(), &f) == modal_.end()) {
    auto m = std::find(zorder_.begin(), zorder_.end(), modal_.front());
    if (m != zorder_.end()) pos = m;
  }
  zorder_.insert(pos, &f);
}

void App::formHidden(Form& f) {
  std::erase(zorder_, &f);
  forgetClicksOn(f, false);
}

Form* App::topForm() const { return zorder_.empty() ? nullptr : zorder_.back(); }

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
  return screen_;
}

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
    case Event::Type::Terminate:
      if (terminated_) break;
      terminated_ = true;
      if (onTerminate) onTerminate();
      else quit();
      break;
  }
}

void App::dispatchKey(const KeyEvent& k) {
  Form* form = topForm();
  if (!form) return;
  Control* c = focusedControl();
  if (!c && form->activeControl() != nullptr) {
    // The focused control went away (hidden or disabled): move on.
    form->setActive(form->firstFocusable());
    c = focusedControl();
  }

  if (k.code == keys::Tab && (k.shift & (shift::Ctrl | shift::Alt)) == 0) {
    form->focusNext((k.shift & shift::Shift) ? -1 : +1);
    return;
  }
  if ((k.shift & shift::Alt) && k.code != 0 && form->pressAccessKey(static_cast<char>(k.code)))
    return;
  if (k.code == keys::Enter && k.shift == 0 && dynamic_cast<CommandButton*>(c)) {
    c->click();
    return;
  }

  Control* target = c ? c : form;
  if (k.code != 0) {
    int code = k.code;
    if (target->onKeyDown) target->onKeyDown(code, k.shift);
    // A KeyDown handler may have moved on (closed the form, opened another).
    if (quitting_ || topForm() != form || (c && focusedControl() != c)) return;
  }
  int ascii = 0;
  if (!k.text.empty() && (k.shift & (shift::Alt)) == 0) {
    Glyph g = decodeGlyph(k.text);
    ascii = static_cast<unsigned char>(k.text[0]) < 0x80 ? k.text[0] : static_cast<int>(g.ch);
  }
  if (ascii != 0) {
    KeyPress p{ascii, k.text};
    if (target->onKeyPress) target->onKeyPress(p);
    if (p.keyAscii == 0) return;
    if (quitting_ || topForm() != form || (c && focusedControl() != c)) return;
  }
  if (c) c->handleKey(k);
}

void App::dispatchMouse(const MouseEvent& m) {
  Point p{m.x, m.y};
  if (m.action == MouseEvent::Action::Press) {
    // The topmost form under the pointer; under a modal form only that form.
    Form* form = nullptr;
    if (!modal_.empty()) {
      if (modal_.back()->visible() && modal_.back()->screenRect().contains(p)) form = modal_.back();
    } else {
      for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it)
        if ((*it)->screenRect().contains(p)) {
          form = *it;
          break;
        }
    }
    pressed_ = nullptr;
    if (!form) return;
    if (form != topForm()) bringToFront(*form);
    Control* c = form->hitTest(p);
    if (!c || !c->enabled) return;
    if (c->focusable()) c->setFocus();
    bool twice = m.button == 1 && c == lastClick_ && p == lastClickAt_ &&
                 now() - lastClickTime_ <= doubleClickTime;
    Rect in = c->clientRect();
    if (c->onMouseDown) c->onMouseDown(m.button, m.shift, p.x - in.x, p.y - in.y);
    if (quitting_) return;
    pressed_ = m.button == 1 ? c : nullptr;
    pressedForm_ = pressed_ ? form : nullptr;
    pressWasDouble_ = twice;
    if (twice) {
      lastClick_ = nullptr;
      if (c->onDblClick) c->onDblClick();
      else c->click();
    }
    return;
  }
  // Release: a click when it ends over the control that was pressed.
  Control* c = pressed_;
  pressed_ = nullptr;
  if (!c || m.button != 1 || pressWasDouble_) return;
  Form* form = c->form();
  if (!form || !form->visible() || form->hitTest(p) != c) return;
  lastClick_ = c;
  lastClickForm_ = form;
  lastClickAt_ = p;
  lastClickTime_ = now();
  c->click();
}

void App::messageBox(std::string_view text) {
  messageLog_.emplace_back(text);
  MessageBox box(*this, text);
  Form& f = box.form();
  modal_.push_back(&f);
  f.show();
  runUntil([&] { return box.done() || (backend_.closed() && terminated_); });
  std::erase(modal_, &f);
  f.hide();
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
