// Turns the bytes a terminal sends into key and mouse events. A pure object: it is fed
// bytes with the time they arrived and asked for events at a given time, so the
// lone-Esc timeout is decided on virtual milliseconds and tests never sleep.
//
// It understands the xterm/VT family on its own: CSI and SS3 keys with modifiers,
// the Linux console's F1-F5 (ESC [ [ A..E), X10 and SGR mouse reports (presses,
// releases, drags and the wheel), bracketed paste (one Paste event for the whole
// text; a burst of text with Tabs, line breaks or Escs that arrives in one read, as
// an unbracketed paste does, is taken for one too), Alt as an Esc prefix, and typed text in UTF-8 or in a single-byte character
// set (its bytes above 0x7F given as a table). Anything it does not know is
// swallowed whole: an escape sequence never turns into typed characters, a byte that
// is no character (invalid UTF-8, a C1 control) is dropped and never a command, and
// no event carries a control character or invalid UTF-8 in its text.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/event.h"

namespace daylo::tk {

class KeyDecoder {
 public:
  using Millis = std::chrono::milliseconds;

  // How long an Esc (or an unfinished sequence) waits for the rest of a sequence.
  static constexpr Millis kEscTimeout{25};
  // How long a paste may pause before it counts as ended without its end marker
  // (its text then arrives as the Paste event).
  static constexpr Millis kPasteTimeout{500};

  // What the terminal's bytes 0x80-0xFF are: the code point of each, 0 where a byte
  // is no character of the set. Without it they are UTF-8.
  using HighBytes = std::array<char32_t, 128>;
  void setCharset(const HighBytes& high) { high_ = high; }

  // An extra sequence for a key (from the terminal's description); it is tried before
  // the built-in table. Sequences must start with Esc; others are ignored.
  void addSequence(std::string_view bytes, KeyEvent key);

  // Whether a burst of text with Tabs, line breaks or Escs in one read is taken for a
  // paste (on unless switched off): for a terminal that brackets its pastes it is off,
  // and such a burst is keys.
  void takeBurstsForPastes(bool on) { burstsArePastes_ = on; }

  // Bytes that arrived at `now`.
  void feed(std::string_view bytes, Millis now);

  // The next complete event at `now`, if any. An unfinished sequence that has waited
  // kEscTimeout since its last byte is then taken as it stands (a lone Esc is the Esc
  // key, Esc and one more byte an Alt key, anything longer is dropped).
  std::optional<Event> next(Millis now);

  // When a pending unfinished sequence becomes final; nullopt when nothing waits.
  std::optional<Millis> deadline() const;

 private:
  enum class Skip { None, Csi, String };

  // One step over the pending bytes. `final` means no more bytes are coming for
  // what is pending (its timeout has passed).
  struct Step {
    Step(std::size_t n = 0, std::optional<Event> e = std::nullopt) : used(n), event(std::move(e)) {}
    std::size_t used;            // bytes consumed
    std::optional<Event> event;  // what they meant, if anything
    bool incomplete = false;     // more bytes are needed to decide
  };
  static Step incomplete() {
    Step s;
    s.incomplete = true;
    return s;
  }

  std::optional<Event> decodeNext(Millis now);
  Step decode(std::string_view in, bool final);
  Step decodePaste(std::string_view in, bool final);
  Step decodeEscape(std::string_view in, bool final);
  Step decodeCsi(std::string_view in, bool final);
  Step decodeSs3(std::string_view in, bool final);
  Step decodeX10Mouse(std::string_view in, bool final);
  Step skipString(std::string_view in, std::size_t from, bool final);
  Step skipping(std::string_view in);
  std::optional<Event> csiKey(std::string_view params, char final);
  std::optional<Event> mouse(int b, int x, int y, std::optional<bool> release);
  std::optional<Event> endPaste();
  std::optional<Step> matchExtra(std::string_view in, bool final) const;
  struct Burst {
    int characters = 0, controls = 0;
  };
  static Burst burstOf(std::string_view in);
  // The character at the start of `in` (from 0x80 up): its length in bytes and its
  // UTF-8 text, length 0 when more bytes are needed, text empty when it is dropped.
  struct Character {
    std::size_t used = 0;
    char32_t cp = 0;
    std::string text;
    bool decoded = false;  // a character of the set, though perhaps a C1 control
  };
  Character character(std::string_view in, bool final) const;

  struct Extra {
    std::string bytes;
    KeyEvent key;
  };

  std::deque<Event> queue_;  // decided when later bytes arrived after a timeout
  std::string buf_;
  std::size_t pos_ = 0;  // start of the unread bytes in buf_
  Millis last_{0};       // arrival of the last byte
  bool inPaste_ = false;
  // A burst this long may be followed by the rest of its paste.
  static constexpr std::size_t kLongBurst = 64;
  bool burstsArePastes_ = true;
  bool burst_ = false;  // the last bytes fed were a paste that no terminal bracketed
  std::size_t lastSize_ = 0;  // how many bytes were fed last
  std::string paste_;  // the text of the paste being read
  Skip skip_ = Skip::None;
  int lastButton_ = 1;  // X10 releases do not say which button
  std::vector<Extra> extras_;
  std::optional<HighBytes> high_;  // a single-byte character set; UTF-8 without
};

}  // namespace daylo::tk
