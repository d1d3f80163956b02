// A form: a window with an optional one-cell border and caption, its own printed
// text, and the controls it contains.
#pragma once

#include "toolkit/border_style.h"
#include "toolkit/printable_control.h"

namespace daylo::tk {

// The character an Alt key presses as an access key, upper case; 0 when none.
char accessCharacter(const KeyEvent& k);

// Maximized: the form covers the whole screen, whatever its design position.
enum class WindowState { normal = 0, maximized = 2 };

class Form : public PrintableControl {
 public:
  Form(App& app, std::string name);
  ~Form() override;

  BorderStyle borderStyle = BorderStyle::none;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); }

  WindowState windowState() const { return windowState_; }
  void setWindowState(WindowState s);

  // Load runs onLoad once; Show loads, makes visible, brings to the front and
  // returns at once; Hide keeps everything printed.
  std::function<void()> onLoad;
  void load();
  bool loaded() const { return loaded_; }
  void show();
  void hide();
  void setVisible(bool v) override;

  // Focus inside the form. The form remembers its active control while other
  // forms are over it or it is hidden.
  Control* activeControl() const { return active_; }
  void setActive(Control* c);
  void focusNext(int direction);  // +1 Tab, -1 Shift+Tab
  Control* firstFocusable() const;
  // The active control again, or the first in Tab order when it can no longer
  // take the focus (hidden or disabled meanwhile).
  void restoreFocus();
  bool pressAccessKey(char letter);  // true when a control took it
  // The form's own keys: Tab and Shift+Tab move the focus, Alt with a character
  // presses its access key (matched by the character, see accessCharacter). True
  // when the key was used.
  bool navigate(const KeyEvent& k);

  Rect clientRect() const override;
  bool canFocus() const override { return false; }
  void paint(Canvas& c) const override;

  // The control under a screen point (the form itself when no control is there);
  // nullptr outside the form and on its border, which raises no mouse events.
  Control* hitTest(Point p);

  App& owner() const { return app_; }

 private:
  std::vector<Control*> controls() const;  // every control inside, in tree order
  std::vector<Control*> tabOrder() const;

  App& app_;
  std::string caption_;
  bool loaded_ = false;
  WindowState windowState_ = WindowState::normal;
  Control* active_ = nullptr;
};

}  // namespace daylo::tk
