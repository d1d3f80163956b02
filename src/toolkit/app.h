// The application: the forms in z-order over the desktop, the one event loop,
// focus and key routing, mouse clicks, timers and the modal message box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/cp437.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

namespace daylo::tk {

class MessageBox;

class App {
 public:
  explicit App(Backend& backend);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Backend& backend() { return backend_; }
  Millis now() { return backend_.now(); }

  // Desktop: the screen where no form is.
  char32_t desktopChar = box::Shade;
  Color desktopForeColor = colors::LightGrey;
  Color desktopBackColor = colors::Blue;

  // Visible forms are kept in z-order; a form that goes away says so.
  void unregisterForm(Form& f);
  void bringToFront(Form& f);
  void formHidden(Form& f);
  Form* topForm() const;

  // The control that gets the keys: the active control of the top form.
  Control* focusedControl() const;

  // Runs the event loop until quit(); runUntil returns when `done` is true too.
  void run();
  void runUntil(const std::function<bool()>& done);
  void quit() { quitting_ = true; }
  bool quitting() const { return quitting_; }

  // Runs at a Terminate event (the terminal went away, SIGTERM...). Default: quit().
  std::function<void()> onTerminate;

  // The modal message box: centred, no title, one OK button; returns when the
  // user has pressed it.
  void messageBox(std::string_view text);
  const std::vector<std::string>& messageLog() const { return messageLog_; }

  // One pass of the loop: draw, wait at most `maxWait` for an event, handle it
  // and any due timers.
  void step(Millis maxWait);
  void dispatch(const Event& e);

  // Paints every visible form over the desktop.
  const Screen& compose();
  const Screen& screen() const { return screen_; }

  // How long double clicks may be apart.
  Millis doubleClickTime{500};

 private:
  friend class Timer;
  void addTimer(Timer& t) { timers_.push_back(&t); }
  void removeTimer(Timer& t);
  void fireTimers();
  void dispatchKey(const KeyEvent& k);
  void dispatchMouse(const MouseEvent& m);
  void forgetClicksOn(const Form& f, bool lastClickToo);

  Backend& backend_;
  std::vector<Form*> zorder_;  // visible, bottom first
  std::vector<Timer*> timers_;
  std::vector<Form*> modal_;   // modal forms open, innermost last
  Screen screen_;
  bool quitting_ = false;
  bool terminated_ = false;
  std::vector<std::string> messageLog_;

  // Mouse state: the control pressed, and the last click for double clicks.
  Control* pressed_ = nullptr;
  Control* lastClick_ = nullptr;
  Form* pressedForm_ = nullptr;  // the forms of the two, kept so that they are
  Form* lastClickForm_ = nullptr;  // forgotten without looking at dead controls
  Point lastClickAt_{-1, -1};
  Millis lastClickTime_{-100000};
  bool pressWasDouble_ = false;
};

}  // namespace daylo::tk
