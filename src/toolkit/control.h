// The base of every control and form: position, colours, visibility, focus, the
// events the windows handle, and the input each kind of control owns.
//
// A key reaches the focused control in this order (App::dispatchKey):
//   1. the form's navigation: Tab / Shift+Tab move the focus, Alt with a character
//      presses the access key of that character, unless the control wantsKey() it;
//   2. interceptKey(): what the control does with a key instead of raising events
//      (a command button's Enter is its Click, with no KeyDown);
//   3. KeyDown (onKeyDown), when the key has a code;
//   4. KeyPress (onKeyPress), when it types a character; KeyAscii 0 swallows it;
//   5. handleKey(): the control's own work with the key (typing, moving inside).
// A mouse event goes to the control under the pointer (a press), or to the control
// pressed while a button is held (drag and release: the mouse capture); its own
// handleMouse() runs first and may use the event up, else the toolkit raises
// MouseDown, MouseMove, MouseUp, then Click (release over the pressed control) or
// DblClick (a second press at the same place in time). A paste goes whole to the
// focused control's handlePaste(); a control that takes no text ignores it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/event.h"

namespace daylo::tk {

class App;
class Form;

// KeyPress: KeyAscii (the character's code; 0 swallows the key) and its UTF-8 text.
struct KeyPress {
  int keyAscii = 0;
  std::string text;
};

class Control {
 public:
  explicit Control(std::string name) : name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  int index() const { return index_; }  // element index in a control array, else 0
  void setIndex(int i) { index_ = i; }

  // Geometry in cells, relative to the container's inside.
  int left = 0, top = 0, width = 0, height = 0;
  int tabIndex = 0;
  bool tabStop = true;
  bool enabled = true;
  Color backColor = colors::LightGrey;
  Color foreColor = colors::Black;
  // What the control's meaning adds, where the terminal shows no colour, to the marks
  // of its colours (marksOf): on every cell it draws.
  Marks marks = 0;

  bool visible() const { return visible_; }
  virtual void setVisible(bool v) { visible_ = v; }

  Control* parent() const { return parent_; }
  Form* form() const;
  App* app() const;

  // Screen rectangle of the control, and of its inside (where children and
  // printed text go, and what mouse positions are counted from).
  Rect screenRect() const;
  virtual Rect clientRect() const { return screenRect(); }
  // Visible on screen: it and every container up to its form are visible.
  bool shownOnScreen() const;

  // --- focus -------------------------------------------------------------------
  virtual bool canFocus() const { return false; }
  bool focusable() const { return canFocus() && enabled && shownOnScreen(); }
  // Whether Tab stops here now (a focusable control): TabStop by default; an option
  // button stops only at the selected button of its group.
  virtual bool inTabOrder() const { return tabStop; }
  bool hasFocus() const;
  // Gives this control the focus; false when it cannot take it (hidden, disabled).
  bool setFocus();
  // Runs when the control gets (true) or loses (false) the focus inside its form,
  // before GotFocus / LostFocus.
  virtual void focusChanged(bool) {}

  // The access letter marked by "&" in the caption, upper case; 0 when none.
  virtual char accessKey() const { return 0; }
  // What Alt with the access letter does: the focus (when it can take it), then Click.
  virtual void accessKeyPressed();

  // Children (containers only).
  const std::vector<Control*>& children() const { return children_; }

  // --- events; handlers may be empty -------------------------------------------
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void()> onChange;  // raised by the kinds whose value changes (Text, Value...)
  std::function<void(int& keyCode, int shift)> onKeyDown;
  std::function<void(KeyPress&)> onKeyPress;
  // Button (1 left, 2 right, 4 middle), shift state, column and row in the client area.
  std::function<void(int button, int shift, int x, int y)> onMouseDown;
  std::function<void(int button, int shift, int x, int y)> onMouseMove;  // a drag
  std::function<void(int button, int shift, int x, int y)> onMouseUp;
  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;

  // Raises Click (what a button press, Enter on a button or an access key does).
  virtual void click() {
    if (onClick) onClick();
  }
  // Raises DblClick; a control without a DblClick handler takes it as a Click.
  virtual void dblClick() {
    if (onDblClick) onDblClick();
    else click();
  }

  // --- input the control owns (see the order above) -----------------------------
  // True for a key the control keeps from the form's navigation (Tab, Shift+Tab,
  // Alt+character); it then goes on to interceptKey, KeyDown, KeyPress and handleKey.
  virtual bool wantsKey(const KeyEvent&) const { return false; }
  // A key the control acts on instead of raising KeyDown and KeyPress; true when it
  // did.
  virtual bool interceptKey(const KeyEvent&) { return false; }
  // The control's own handling of a key after KeyDown and KeyPress; true when it
  // used it.
  virtual bool handleKey(const KeyEvent&) { return false; }
  // The control's own handling of a mouse event, before MouseDown, MouseMove,
  // MouseUp, Click and DblClick. `local` is the position in the client area (outside
  // it while a drag goes beyond the control); a press's `clicks` is 2 for the second
  // press of a double click. True uses the event up: the toolkit raises nothing for
  // it (for a press, nothing at its release either).
  virtual bool handleMouse(const MouseEvent&, Point) { return false; }
  // A paste, whole (TABs and line breaks as the terminal sent them); true when the
  // control took it. The default takes no text.
  virtual bool handlePaste(std::string_view) { return false; }
  // Where the text cursor goes while this control has the focus.
  virtual std::optional<Point> cursor() const { return std::nullopt; }

  // Painting: controls paint into the screen inside their clip.
  virtual void paint(Canvas& c) const = 0;
  void paintTree(Canvas& c) const;
  // The control and its visible children, whether it is visible itself or not.
  void paintImage(Canvas& c) const;

  // Adds a child (the child's container becomes this control).
  void adopt(Control& child);

 protected:
  // Every property setter that raises Change raises it only when the value
  // differs from what was there, so that chains of Change handlers follow by
  // themselves and end.
  void raiseChange() {
    if (onChange) onChange();
  }

  bool visible_ = true;

 private:
  friend class Form;
  std::string name_;
  int index_ = 0;
  Control* parent_ = nullptr;
  Form* form_ = nullptr;  // set on forms themselves
  std::vector<Control*> children_;
};

}  // namespace daylo::tk
