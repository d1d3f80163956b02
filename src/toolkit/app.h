// The application: the forms in z-order over the desktop, a popup above them, the
// one event loop (nested for modal forms), the routing of keys, pastes and the
// mouse to controls, timers and the modal message box.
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

  // --- forms ---------------------------------------------------------------------
  // Visible forms are kept in z-order (Form::show brings a form to the front, a
  // click on a form below does too); a modal form stays above the forms opened
  // under it. When a form hides, the form that becomes the top has its focus back
  // where it was (Form::restoreFocus). A form that goes away says so.
  void unregisterForm(Form& f);
  void bringToFront(Form& f);
  void formHidden(Form& f);
  // The form that gets the keys: the popup while one is open, else the top form.
  Form* topForm() const;
  const std::vector<Form*>& zOrder() const { return zorder_; }  // bottom first

  // Shows `f` modally: the event loop runs inside this call until `f` is hidden
  // (by one of its handlers, or a timer's). Meanwhile only `f`, the modal forms it
  // opens and popups get the keys and the mouse. True when `f` was hidden; false
  // when the loop ended because the program is ending (quit, terminal gone).
  bool showModal(Form& f);
  bool isModal(const Form& f) const;

  // A popup: `popup` is shown above every form (a drop-down list over the
  // controls of its form), at its own Left and Top on the screen. While it is open
  // it takes the keys; a press outside it hides it and goes no further; hiding the
  // form that was on top when it opened hides it too. `onClosed` runs whenever it
  // is hidden. Opening another popup hides this one first.
  void showPopup(Form& popup, std::function<void()> onClosed = {});
  Form* popup() const { return popup_; }

  // The control that gets the keys: the active control of the top form.
  Control* focusedControl() const;
  // The control that holds the mouse: pressed, its button not released yet.
  Control* mouseCapture() const { return capture_; }

  // --- the event loop ----------------------------------------------------------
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

  // One pass of the loop: draw, wait at most `maxWait` for an event, handle it
  // and any due timers.
  void step(Millis maxWait);
  void dispatch(const Event& e);

  // Paints every visible form over the desktop, then the popup.
  const Screen& compose();
  const Screen& screen() const { return screen_; }

  // How long double clicks may be apart.
  Millis doubleClickTime{500};

  // The clipboard of the text controls (Ctrl+Ins copies, Shift+Del cuts, Shift+Ins
  // pastes), one for all of them; the terminal's own paste comes as Paste events.
  std::string clipboard;

 private:
  friend class Timer;
  void addTimer(Timer& t) { timers_.push_back(&t); }
  void removeTimer(Timer& t);
  void fireTimers();
  Control* keyTarget();
  void dispatchKey(const KeyEvent& k);
  void dispatchPaste(const std::string& text);
  void dispatchMouse(const MouseEvent& m);
  void pressMouse(MouseEvent m);
  void releaseMouse(const MouseEvent& m);
  void dragMouse(const MouseEvent& m);
  void turnWheel(const MouseEvent& m);
  Form* formAt(Point p) const;
  bool holdsMouse(const Control* c) const;
  void forgetClicksOn(const Form& f, bool lastClickToo);

  Backend& backend_;
  std::vector<Form*> zorder_;  // visible, bottom first
  std::vector<Timer*> timers_;
  std::vector<Form*> modal_;   // modal forms open, innermost last
  Form* popup_ = nullptr;
  Form* popupOwner_ = nullptr;  // the top form when the popup opened
  std::function<void()> popupClosed_;
  Screen screen_;
  bool quitting_ = false;
  bool terminated_ = false;

  // Mouse state: the control pressed (the capture), and the last click for double
  // clicks. Their forms are kept so that they are forgotten without looking at
  // controls that are gone.
  Control* capture_ = nullptr;
  Form* captureForm_ = nullptr;
  int captureButton_ = 0;
  bool pressUsed_ = false;       // the control's handleMouse used the press up
  bool pressWasDouble_ = false;
  Control* lastClick_ = nullptr;
  Form* lastClickForm_ = nullptr;
  Point lastClickAt_{-1, -1};
  Millis lastClickTime_{-100000};
};

}  // namespace daylo::tk
