// The base of every control and form: position, colours, visibility, focus and
// the events the windows handle.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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

  bool visible() const { return visible_; }
  virtual void setVisible(bool v) { visible_ = v; }

  Control* parent() const { return parent_; }
  Form* form() const;
  App* app() const;

  // Screen rectangle of the control, and of its inside (where children and
  // printed text go).
  Rect screenRect() const;
  virtual Rect clientRect() const { return screenRect(); }
  // Visible on screen: it and every container up to its form are visible.
  bool shownOnScreen() const;

  // Focus.
  virtual bool canFocus() const { return false; }
  bool focusable() const { return canFocus() && enabled && shownOnScreen(); }
  bool hasFocus() const;
  // Gives this control the focus; error 5 when it cannot take it (hidden, disabled).
  bool setFocus();

  // The access letter marked by "&" in the caption, upper case; 0 when none.
  virtual char accessKey() const { return 0; }

  // Children (containers only).
  const std::vector<Control*>& children() const { return children_; }

  // Events. Handlers may be empty.
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void(int& keyCode, int shift)> onKeyDown;
  std::function<void(KeyPress&)> onKeyPress;
  std::function<void(int button, int shift, int x, int y)> onMouseDown;
  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;

  // Raises Click (what a button press, Enter on a button or an access key does).
  virtual void click() {
    if (onClick) onClick();
  }

  // Painting: controls paint into the screen inside their clip.
  virtual void paint(Canvas& c) const = 0;
  void paintTree(Canvas& c) const;
  // The control and its visible children, whether it is visible itself or not.
  void paintImage(Canvas& c) const;

  // The control's own handling of keys after KeyDown/KeyPress (text editing and
  // the like); true when it used the key.
  virtual bool handleKey(const KeyEvent&) { return false; }
  // Where the text cursor goes while this control has the focus.
  virtual std::optional<Point> cursor() const { return std::nullopt; }

  // Adds a child (the child's container becomes this control).
  void adopt(Control& child);

 protected:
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
