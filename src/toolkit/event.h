// Input events, as the backends deliver them to the event loop.
#pragma once

#include <string>

namespace daylo::tk {

// Key codes.
namespace keys {
inline constexpr int Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32, PgUp = 33,
                     PgDn = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
                     Down = 40, Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114,
                     F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120,
                     F10 = 121, F11 = 122, F12 = 123;
// Letters are 'A'-'Z' (65-90) and digits '0'-'9' (48-57), whatever the case typed.
}  // namespace keys

// Shift state bits of KeyDown and MouseDown.
namespace shift {
inline constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}

struct KeyEvent {
  int code = 0;      // key code (keys::...), 0 for a character with no key code
  int shift = 0;     // shift::... bits
  std::string text;  // UTF-8 of the character typed; empty for keys without one
                     // (arrows, function keys). Enter is "\r", Tab "\t", Backspace
                     // "\b", Esc "\x1b". With Alt a character keeps its text ("-"
                     // for Alt+'-', which has no code) but types nothing; Alt+Enter
                     // and such have none.
  bool operator==(const KeyEvent&) const = default;
};

struct MouseEvent {
  enum class Action {
    Press,
    Release,
    Move,       // the pointer moved with `button` held (a drag)
    WheelUp,    // the wheel turned away from the user
    WheelDown,  // ... and towards the user
  };
  Action action = Action::Press;
  int button = 1;  // 1 left, 2 right, 4 middle (the one held, for Move)
  int x = 0;       // screen column
  int y = 0;       // screen row
  int shift = 0;
  // Presses only, set by the event loop: 2 when the press makes a double click with
  // the click before it, else 1. The backends always say 1.
  int clicks = 1;
  bool operator==(const MouseEvent&) const = default;
};

struct Event {
  enum class Type {
    Key,
    Mouse,
    Paste,      // a bracketed paste, whole: `text`
    Terminate,  // the terminal was closed or the program was told to stop
  };
  Type type = Type::Key;
  KeyEvent key;
  MouseEvent mouse;
  // A paste's text: valid UTF-8 with no control character but TAB, CR and LF (the
  // line breaks as the terminal sent them), no escape sequence.
  std::string text;
  bool operator==(const Event&) const = default;

  static Event ofKey(KeyEvent k) { return {Type::Key, std::move(k), {}, {}}; }
  static Event ofMouse(MouseEvent m) { return {Type::Mouse, {}, m, {}}; }
  static Event ofPaste(std::string text) { return {Type::Paste, {}, {}, std::move(text)}; }
  static Event terminate() { return {Type::Terminate, {}, {}, {}}; }
};

}  // namespace daylo::tk
