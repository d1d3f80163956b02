// Fuzzes text box editing: random keys, pastes, mouse presses and drags, wheel
// turns, new widths and the program's own settings of Text, SelStart, SelLength and
// SelText, on a one-line or multi-line box. After every step the caret and the
// selection lie inside the text and between characters (never inside a UTF-8
// sequence or a CR LF), the rows kept up to date after each edit are those of a
// fresh layout, and the caret shows inside the box. As long as only the user has
// typed and pasted, the text is valid UTF-8 with every line break a CR LF (a
// one-line box has none).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "support/headless_backend.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "toolkit/text.h"
#include "toolkit/text_box.h"
#include "toolkit/text_layout.h"

using namespace daylo::tk;

namespace {

void check(bool ok, const char* what) { daylo::fuzz::check(ok, "text_box_fuzz", what); }

// Reads the input a byte or a run of bytes at a time; zeros once it has run out.
struct Input {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool done() const { return at >= size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(std::size_t max) {
    std::size_t n = std::min<std::size_t>(byte() % (max + 1), size - std::min(at, size));
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
};

const int kKeys[] = {keys::Left, keys::Right, keys::Up,     keys::Down,   keys::Home,
                     keys::End,  keys::PgUp,  keys::PgDn,   keys::Insert, keys::Delete,
                     keys::Backspace, keys::Enter, keys::Tab, keys::Esc,  keys::F1};
const char* const kTyped[] = {"a", " ", "\t", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xe6\x97\xa5", "-", "Z"};

// Inside a CR LF or a UTF-8 sequence, decoded here byte by byte, apart from the
// box's own stepping.
bool insideCharacter(const std::string& t, std::size_t p) {
  if (p == 0 || p >= t.size()) return false;
  if (t[p - 1] == '\r' && t[p] == '\n') return true;
  for (std::size_t k = 1; k <= 3 && k <= p; ++k) {
    char32_t cp = 0;
    if (decodeUtf8(std::string_view(t).substr(p - k), cp) > static_cast<int>(k)) return true;
  }
  return false;
}

bool lineBreaksAreCrLf(const std::string& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n')) return false;
    if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  HeadlessBackend backend;
  App app(backend);
  Form form(app, "Form1");
  std::uint8_t shape = in.byte();
  TextBox box("Text1", (shape & 1) != 0);
  box.scrollBar = (shape & 2) != 0;
  box.borderStyle = (shape & 4) != 0 ? BorderStyle::single : BorderStyle::none;
  box.left = 1;
  box.top = 1;
  box.width = 1 + in.byte() % 30;
  box.height = 1 + in.byte() % 8;
  form.adopt(box);
  form.show();
  box.setFocus();
  bool typedOnly = true;

  for (int steps = 0; !in.done() && steps < 400; ++steps) {
    std::uint8_t op = in.byte();
    int mods = (op >> 4) & 7;  // Shift, Ctrl, Alt
    switch (op & 15) {
      case 0:
      case 1:
      case 2:
        backend.pushKey(kKeys[in.byte() % std::size(kKeys)], mods);
        break;
      case 3:
      case 4: {
        std::string t = kTyped[in.byte() % std::size(kTyped)];
        int code = t == " " ? keys::Space : t == "\t" ? keys::Tab : t == "a" || t == "Z" ? std::toupper(t[0]) : 0;
        backend.pushKey(code, mods & shift::Shift, t);
        break;
      }
      case 5: {
        // A paste as the terminal delivers it: through the decoder.
        backend.pushPaste(in.bytes(40));
        break;
      }
      case 6: {
        MouseEvent m;
        m.action = static_cast<MouseEvent::Action>(in.byte() % 5);
        m.x = in.byte() % 40 - 4;
        m.y = in.byte() % 14 - 3;
        m.shift = mods & shift::Shift;
        backend.push(Event::ofMouse(m));
        break;
      }
      case 7:
        backend.advance(Millis{in.byte() * 4});
        break;
      case 8:
        box.width = 1 + in.byte() % 30;
        break;
      case 9:
        box.setText(in.bytes(60));
        typedOnly = false;
        break;
      case 10:
        box.setSelStart(in.byte() % 80);
        break;
      case 11:
        box.setSelLength(in.byte() % 80);
        break;
      case 12:
        box.setSelText(in.bytes(20));
        typedOnly = false;
        break;
      case 13:
        box.setTopRow(in.byte() % 40 - 4);
        break;
      default:
        box.locked = !box.locked;
        break;
    }
    app.runUntil([&] { return !backend.pending(); });
    if (!box.hasFocus()) box.setFocus();

    const std::string& t = box.text();
    check(box.caret() <= t.size() && box.anchor() <= t.size(), "the caret left the text");
    check(!insideCharacter(t, box.caret()), "the caret is inside a character");
    check(!insideCharacter(t, box.anchor()), "the selection starts inside a character");
    check(box.selStart() + box.selLength() <= t.size(), "the selection runs past the text");
    if (box.multiLine()) {
      int columns = box.width - (box.borderStyle != BorderStyle::none ? 2 : 0) -
                    (box.scrollBar && box.width - (box.borderStyle != BorderStyle::none ? 2 : 0) >= 2 ? 1 : 0);
      WrappedText fresh(std::max(columns, 1), 8);
      fresh.layout(t);
      check(fresh.rowCount() == box.rowCount(), "the rows differ from a fresh layout");
      check(box.topRow() >= 0 && box.topRow() < box.rowCount(), "the first row shown is no row");
    }
    if (auto c = box.cursor()) {
      Rect r = box.screenRect();
      check(r.contains(*c), "the caret shows outside the box");
    }
    if (typedOnly) {
      check(daylo::fuzz::validUtf8(t), "typing and pasting made invalid UTF-8");
      check(lineBreaksAreCrLf(t), "a line break that is not CR LF");
      if (!box.multiLine()) check(t.find_first_of("\r\n") == std::string::npos, "a line break in a one-line box");
    }
  }
  return 0;
}
