#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "core/utf8.h"
#include "toolkit/text_layout.h"

namespace daylo::tk {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kMaxCsi = 64;      // longer parameter strings are skipped, not kept
constexpr std::size_t kMaxString = 512;  // likewise for OSC and DCS strings
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";


Event key(int code, int shift = 0, std::string text = {}) {
  return Event::ofKey(KeyEvent{code, shift, std::move(text)});
}

// A printable character: letters and digits carry their key code, whatever the case.
Event charKey(char32_t cp, std::string_view text) {
  int code = 0, shift = 0;
  if (cp >= 'a' && cp <= 'z') {
    code = static_cast<int>(cp - 'a' + 'A');
  } else if (cp >= 'A' && cp <= 'Z') {
    code = static_cast<int>(cp);
    shift = shift::Shift;
  } else if ((cp >= '0' && cp <= '9') || cp == ' ') {
    code = static_cast<int>(cp);
  }
  return key(code, shift, std::string(text));
}

// A C0 control byte or DEL as a key; nullopt for those with no key (Ctrl+\ and such).
std::optional<Event> controlKey(unsigned char b) {
  switch (b) {
    case '\r':
    case '\n':
      return key(keys::Enter, 0, "\r");
    case '\t':
      return key(keys::Tab, 0, "\t");
    case 0x08:
    case 0x7F:
      return key(keys::Backspace, 0, "\b");
    case 0x1B:
      return key(keys::Esc, 0, "\x1b");
    case 0x00:
      return key(keys::Space, shift::Ctrl);  // Ctrl+Space sends NUL
    default:
      if (b >= 0x01 && b <= 0x1A) return key('A' + b - 1, shift::Ctrl);
      return std::nullopt;
  }
}

// The same key with Alt held. A character keeps its text (Alt+'-' has no key code,
// and access keys are matched by character), though with Alt it types nothing; a
// control key (Enter, Tab...) loses its text.
std::optional<Event> withAlt(std::optional<Event> e) {
  if (!e) return e;
  if (e->type == Event::Type::Mouse) {
    e->mouse.shift |= shift::Alt;
    return e;
  }
  if (e->type != Event::Type::Key) return std::nullopt;
  auto first = static_cast<unsigned char>(e->key.text.empty() ? 0 : e->key.text[0]);
  if (first < 0x20 || first == 0x7F) e->key.text.clear();
  if (e->key.code == 0 && e->key.text.empty()) return std::nullopt;
  e->key.shift |= shift::Alt;
  return e;
}

bool isC1(char32_t cp) { return cp >= 0x80 && cp <= 0x9F; }

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) to shift bits.
int modifierBits(int param) {
  if (param < 2) return 0;
  int m = param - 1, bits = 0;
  if (m & 1) bits |= shift::Shift;
  if (m & (2 | 8)) bits |= shift::Alt;
  if (m & 4) bits |= shift::Ctrl;
  return bits;
}

// The numbers of a CSI parameter string ("1;2" -> {1, 2}; empty fields are 0,
// sub-parameters after ':' are ignored).
std::vector<int> csiNumbers(std::string_view p) {
  std::vector<int> out;
  if (p.empty()) return out;
  int value = 0;
  bool sub = false;
  for (char ch : p) {
    if (ch == ';') {
      out.push_back(value);
      value = 0;
      sub = false;
    } else if (ch == ':') {
      sub = true;
    } else if (ch >= '0' && ch <= '9' && !sub) {
      value = std::min(value * 10 + (ch - '0'), 100000);
    }
  }
  out.push_back(value);
  return out;
}

// CSI n ~ keys.
int tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return keys::Home;
    case 2:
      return keys::Insert;
    case 3:
      return keys::Delete;
    case 4:
    case 8:
      return keys::End;
    case 5:
      return keys::PgUp;
    case 6:
      return keys::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return keys::F1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::F6 + n - 17;
    case 23:
    case 24:
      return keys::F11 + n - 23;
    default:
      return 0;
  }
}

// Final bytes shared by CSI and SS3: arrows, Home, End, F1-F4.
int letterKey(char final) {
  switch (final) {
    case 'A':
      return keys::Up;
    case 'B':
      return keys::Down;
    case 'C':
      return keys::Right;
    case 'D':
      return keys::Left;
    case 'H':
      return keys::Home;
    case 'F':
      return keys::End;
    case 'P':
      return keys::F1;
    case 'Q':
      return keys::F2;
    case 'R':
      return keys::F3;
    case 'S':
      return keys::F4;
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::addSequence(std::string_view bytes, KeyEvent k) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return;
  extras_.push_back({std::string(bytes), std::move(k)});
}

void KeyDecoder::feed(std::string_view bytes, Millis now) {
  if (bytes.empty()) return;
  // What waited past its timeout is final before the new bytes join it.
  if (pos_ < buf_.size() || skip_ != Skip::None || inPaste_) {
    if (now - last_ >= kEscTimeout) {
      while (auto e = decodeNext(now)) queue_.push_back(std::move(*e));
    }
  }
  // A burst of text that no terminal bracketed is pasted text: it is read as if the
  // paste markers were around it, so that its Tabs, line breaks and Escs are text
  // and press nothing.
  bool idle = pos_ == buf_.size() && skip_ == Skip::None && !inPaste_;
  Burst b = burstOf(bytes);
  // More typed text than a typist gets into one read, with a key among it that would
  // act: at least three characters and five in all.
  bool pasted = b.characters >= 3 && b.controls >= 1 && b.characters + b.controls >= 5;
  // A terminal hands a long paste over in pieces: what follows a long burst at once
  // is the rest of it.
  bool more = burst_ && lastSize_ >= kLongBurst && now - last_ < kEscTimeout &&
              b.characters + b.controls > 0;
  bool burst = burstsArePastes_ && ((idle && pasted) || more) &&
               bytes.find(kPasteStart) == std::string_view::npos &&
               bytes.find(kPasteEnd) == std::string_view::npos;
  burst_ = burst;
  lastSize_ = bytes.size();
  if (burst) {
    buf_.append(kPasteStart);
    buf_.append(bytes);
    buf_.append(kPasteEnd);
  } else {
    buf_.append(bytes);
  }
  last_ = now;
}

// What bytes that arrived at once hold outside escape sequences and Alt keys:
// characters of text, and the keys that act (Tab, line breaks, a lone Esc).
KeyDecoder::Burst KeyDecoder::burstOf(std::string_view in) {
  Burst r;
  for (std::size_t i = 0; i < in.size();) {
    auto b = static_cast<unsigned char>(in[i]);
    char next = i + 1 < in.size() ? in[i + 1] : '\0';
    if (b == 0x1B && next == '[' && i + 2 < in.size()) {
      if (in[i + 2] == 'M') {
        i += 6;  // an X10 mouse report: three bytes of its own
        continue;
      }
      std::size_t end = i + 2;
      while (end < in.size() && (static_cast<unsigned char>(in[end]) < 0x40 || in[end] == 0x7F)) ++end;
      i = end + 1;
      continue;
    }
    if (b == 0x1B && (next == ']' || next == 'P')) {
      // An OSC or DCS string, to its BEL or ST.
      std::size_t end = in.find_first_of("\a\x1b", i + 2);
      i = end == std::string_view::npos ? in.size() : end + (in[end] == '\a' ? 1 : 2);
      continue;
    }
    if (b == 0x1B && static_cast<unsigned char>(next) > 0x20 && next != 0x7F) {
      i += 2;  // SS3 or Alt and a key
      if (next == 'O') ++i;
      continue;
    }
    if (b == 0x1B || b == '\t' || b == '\r' || b == '\n') ++r.controls;
    else if ((b >= 0x20 && b < 0x7F) || b >= 0xC0) ++r.characters;
    ++i;
  }
  return r;
}
std::optional<Event> KeyDecoder::next(Millis now) {
  if (!queue_.empty()) {
    Event e = std::move(queue_.front());
    queue_.pop_front();
    return e;
  }
  return decodeNext(now);
}

std::optional<Event> KeyDecoder::decodeNext(Millis now) {
  bool final = now - last_ >= kEscTimeout;
  if (final) skip_ = Skip::None;
  std::optional<Event> out;
  while (!out && pos_ < buf_.size()) {
    std::string_view in(buf_);
    in.remove_prefix(pos_);
    Skip skipBefore = skip_;
    bool pasteBefore = inPaste_;
    Step r = skip_ != Skip::None ? skipping(in)
             : inPaste_          ? decodePaste(in, final)
                                 : decode(in, final);
    if (r.incomplete) {
      if (!final) break;
      r = {in.size()};  // final steps are never incomplete; this only guards against a stall
    }
    // A step may only change the mode without consuming; otherwise it must move on.
    if (r.used == 0 && skip_ == skipBefore && inPaste_ == pasteBefore) r.used = 1;
    pos_ += r.used;
    out = std::move(r.event);
  }
  // A paste whose end marker never came is over once input pauses: otherwise every
  // key after it would be taken for pasted text.
  if (!out && inPaste_ && pos_ == buf_.size() && now - last_ >= kPasteTimeout) out = endPaste();
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > 4096) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  return out;
}

std::optional<KeyDecoder::Millis> KeyDecoder::deadline() const {
  if (!queue_.empty()) return last_;
  if (pos_ < buf_.size() || skip_ != Skip::None) return last_ + kEscTimeout;
  if (inPaste_) return last_ + kPasteTimeout;
  return std::nullopt;
}

KeyDecoder::Step KeyDecoder::decode(std::string_view in, bool final) {
  auto b = static_cast<unsigned char>(in[0]);
  if (b == 0x1B) return decodeEscape(in, final);
  if (b < 0x20 || b == 0x7F) return {1, controlKey(b)};
  if (b < 0x80) return {1, charKey(b, in.substr(0, 1))};
  Character c = character(in, final);
  if (c.used == 0) return incomplete();
  if (c.text.empty()) return {c.used};
  return {c.used, charKey(c.cp, c.text)};
}

// Bytes above 0x7F are characters or nothing: in UTF-8 a stray byte (0x9B, a Latin-1
// letter) and an encoded C1 control are dropped, never taken for Alt or for a control.
KeyDecoder::Character KeyDecoder::character(std::string_view in, bool final) const {
  Character c;
  if (high_) {
    c.used = 1;
    c.cp = (*high_)[static_cast<unsigned char>(in[0]) - 0x80];
    c.decoded = true;
    if (c.cp != 0 && !isC1(c.cp)) c.text = core::encodeUtf8(c.cp);
    return c;
  }
  int n = decodeUtf8(in, c.cp);
  if (n == 0 && !final) return c;
  c.used = n > 0 ? static_cast<std::size_t>(n) : 1;
  c.decoded = n > 0;
  if (n > 0 && !isC1(c.cp)) c.text = std::string(in.substr(0, c.used));
  return c;
}

std::optional<Event> KeyDecoder::endPaste() {
  inPaste_ = false;
  std::string text = std::move(paste_);
  paste_.clear();
  if (text.empty()) return std::nullopt;
  return Event::ofPaste(std::move(text));
}

KeyDecoder::Step KeyDecoder::decodePaste(std::string_view in, bool final) {
  auto b = static_cast<unsigned char>(in[0]);
  if (b == 0x1B) {
    if (in.starts_with(kPasteEnd)) return {kPasteEnd.size(), endPaste()};
    if (kPasteEnd.starts_with(in)) return final ? Step{in.size()} : incomplete();
    // Escape sequences inside pasted text are dropped whole.
    if (in[1] == '[') {
      Step r = decodeCsi(in, final);
      return r.incomplete ? r : Step{r.used};
    }
    if (in[1] == ']' || in[1] == 'P') return skipString(in, 2, final);
    return {1};
  }
  // The text keeps its TABs and line breaks as they came; other control bytes,
  // C1 controls and bytes that are not UTF-8 are dropped.
  if (b == '\t' || b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
    paste_ += static_cast<char>(b);
    return {1};
  }
  if (b < 0x80) return {1};
  Character c = character(in, final);
  if (c.used == 0) return incomplete();
  paste_ += c.text;
  return {c.used};
}

KeyDecoder::Step KeyDecoder::decodeEscape(std::string_view in, bool final) {
  if (auto r = matchExtra(in, final)) return *r;
  if (in.size() == 1) return final ? Step{1, controlKey(0x1B)} : incomplete();
  auto c = static_cast<unsigned char>(in[1]);
  char text = static_cast<char>(c);
  switch (c) {
    case '[':
      return decodeCsi(in, final);
    case 'O':
      return decodeSs3(in, final);
    case ']':
    case 'P':
      // OSC and DCS strings. Alone, the pair is Alt+] or Alt+Shift+P.
      if (in.size() == 2) {
        if (!final) return incomplete();
        return {2, withAlt(charKey(c, std::string_view(&text, 1)))};
      }
      return skipString(in, 2, final);
    case 0x1B: {
      // Esc Esc [ ...: some terminals send Alt+key so. Otherwise two Esc keys.
      if (in.size() >= 3 && (in[2] == '[' || in[2] == 'O')) {
        Step r = decodeEscape(in.substr(1), final);
        if (r.incomplete) return r;
        r.used += 1;
        r.event = withAlt(std::move(r.event));
        return r;
      }
      if (in.size() == 2 && !final) return incomplete();
      return {1, controlKey(0x1B)};
    }
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return {2, withAlt(controlKey(c))};
  if (c < 0x80) return {2, withAlt(charKey(c, std::string_view(&text, 1)))};
  // Alt with a non-ASCII character: its text, no key code.
  Character ch = character(in.substr(1), final);
  if (ch.used == 0) return incomplete();
  if (ch.text.empty()) return ch.decoded ? Step{1 + ch.used} : Step{1, controlKey(0x1B)};
  return {1 + ch.used, withAlt(charKey(ch.cp, ch.text))};
}

KeyDecoder::Step KeyDecoder::decodeCsi(std::string_view in, bool final) {
  if (in.size() == 2) {
    if (!final) return incomplete();
    return {2, withAlt(charKey('[', "["))};
  }
  if (in[2] == '[') {
    // Linux console: ESC [ [ A..E are F1-F5.
    if (in.size() == 3) return final ? Step{3} : incomplete();
    char f = in[3];
    if (f >= 'A' && f <= 'E') return {4, key(keys::F1 + (f - 'A'))};
    if (f >= 0x20 && f <= 0x7E) return {4};
    return {3};
  }
  if (in[2] == 'M') return decodeX10Mouse(in, final);
  std::size_t i = 2;
  while (i < in.size()) {
    auto b = static_cast<unsigned char>(in[i]);
    if (b >= 0x20 && b <= 0x3F) {
      if (++i > kMaxCsi) {
        skip_ = Skip::Csi;
        return {i};
      }
      continue;
    }
    if (b >= 0x40 && b <= 0x7E) return {i + 1, csiKey(in.substr(2, i - 2), static_cast<char>(b))};
    return {i};  // malformed: drop it and read the odd byte afresh
  }
  return final ? Step{in.size()} : incomplete();
}

std::optional<Event> KeyDecoder::csiKey(std::string_view params, char final) {
  char marker = 0;
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') {
    marker = params[0];
    params.remove_prefix(1);
  }
  if (params.find_first_of(" !\"#$%&'()*+,-./<=>?") != std::string_view::npos) return std::nullopt;
  std::vector<int> p = csiNumbers(params);
  if (marker == '<') {
    // SGR mouse: ESC [ < b ; x ; y M (press) or m (release), 1-based cells.
    if ((final == 'M' || final == 'm') && p.size() == 3)
      return mouse(p[0], p[1] - 1, p[2] - 1, final == 'm');
    return std::nullopt;
  }
  if (marker != 0) return std::nullopt;
  if (final == 'M' && p.size() == 3) return mouse(p[0] - 32, p[1] - 1, p[2] - 1, std::nullopt);
  int mods = p.size() >= 2 ? modifierBits(p[1]) : 0;
  if (final == '~') {
    int n = p.empty() ? 0 : p[0];
    if (n == 200) {
      inPaste_ = true;
      return std::nullopt;
    }
    int code = tildeKey(n);
    if (code == 0) return std::nullopt;
    return key(code, mods);
  }
  if (final == 'Z') return key(keys::Tab, shift::Shift | mods);
  if (p.size() > 2 || (!p.empty() && p[0] > 1)) return std::nullopt;  // not a key (a report)
  int code = letterKey(final);
  if (code == 0) return std::nullopt;
  return key(code, mods);
}

KeyDecoder::Step KeyDecoder::decodeSs3(std::string_view in, bool final) {
  if (in.size() == 2) {
    if (!final) return incomplete();
    return {2, withAlt(charKey('O', "O"))};
  }
  // Some terminals put a modifier between O and the final byte (ESC O 2 P).
  std::size_t i = 2;
  while (i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) {
    if (++i > 8) return {i};
  }
  if (i == in.size()) return final ? Step{in.size()} : incomplete();
  char f = in[i];
  if (f < 0x40 || f > 0x7E) return {i};
  std::vector<int> p = csiNumbers(in.substr(2, i - 2));
  int mods = p.empty() ? 0 : modifierBits(p.back());
  if (int code = letterKey(f)) return {i + 1, key(code, mods)};
  if (f == 'M') return {i + 1, controlKey('\r')};
  // Application keypad: ESC O j..y are * + , - . / 0-9, ESC O X is =.
  static constexpr std::string_view kPad = "*+,-./0123456789";
  if (f >= 'j' && f <= 'y') return {i + 1, charKey(kPad[f - 'j'], kPad.substr(f - 'j', 1))};
  if (f == 'X') return {i + 1, charKey('=', "=")};
  return {i + 1};
}

KeyDecoder::Step KeyDecoder::decodeX10Mouse(std::string_view in, bool final) {
  // ESC [ M cb cx cy: each value plus 32, cells 1-based.
  if (in.size() < 6) return final ? Step{in.size()} : incomplete();
  int b = static_cast<unsigned char>(in[3]) - 32;
  int x = static_cast<unsigned char>(in[4]) - 33;
  int y = static_cast<unsigned char>(in[5]) - 33;
  if (b < 0) return {6};
  return {6, mouse(b, x, y, std::nullopt)};
}

std::optional<Event> KeyDecoder::mouse(int b, int x, int y, std::optional<bool> release) {
  if (b < 0 || (b & 128) || x < 0 || y < 0) return std::nullopt;  // buttons 8-11
  MouseEvent m;
  m.x = x;
  m.y = y;
  if (b & 4) m.shift |= shift::Shift;
  if (b & 8) m.shift |= shift::Alt;
  if (b & 16) m.shift |= shift::Ctrl;
  if (b & 64) {
    // The wheel: buttons 4 and 5 (6 and 7 turn it sideways); it has no release.
    if ((b & 3) > 1 || (release && *release)) return std::nullopt;
    m.action = (b & 3) == 0 ? MouseEvent::Action::WheelUp : MouseEvent::Action::WheelDown;
    m.button = 0;
    return Event::ofMouse(m);
  }
  static constexpr std::array<int, 4> kButtons = {1, 4, 2, 0};
  int button = kButtons[static_cast<std::size_t>(b & 3)];
  if (b & 32) {
    // Motion: with a button held (drag reporting, mode 1002); without one (mode
    // 1003, never asked for) it means nothing here.
    if (button == 0) return std::nullopt;
    m.action = MouseEvent::Action::Move;
    m.button = button;
    return Event::ofMouse(m);
  }
  bool isRelease = release ? *release : button == 0;
  if (button == 0) {
    if (!isRelease) return std::nullopt;
    button = lastButton_;  // X10 releases do not name the button
  }
  if (!isRelease) lastButton_ = button;
  m.button = button;
  m.action = isRelease ? MouseEvent::Action::Release : MouseEvent::Action::Press;
  return Event::ofMouse(m);
}

KeyDecoder::Step KeyDecoder::skipString(std::string_view in, std::size_t from, bool final) {
  for (std::size_t j = from; j < in.size(); ++j) {
    if (in[j] == '\a') return {j + 1};
    if (in[j] == kEsc) {
      if (j + 1 == in.size()) return final ? Step{in.size()} : incomplete();
      if (in[j + 1] == '\\') return {j + 2};
      return {j};  // cut short by another sequence
    }
  }
  if (in.size() - from > kMaxString) {
    skip_ = Skip::String;
    return {in.size()};
  }
  return final ? Step{in.size()} : incomplete();
}

KeyDecoder::Step KeyDecoder::skipping(std::string_view in) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    if (skip_ == Skip::Csi) {
      if (b >= 0x20 && b <= 0x3F) continue;
      skip_ = Skip::None;
      return {b >= 0x40 && b <= 0x7E ? i + 1 : i};
    }
    if (b == '\a') {
      skip_ = Skip::None;
      return {i + 1};
    }
    if (b == 0x1B) {
      if (i + 1 == in.size()) return i == 0 ? incomplete() : Step{i};
      skip_ = Skip::None;
      return {in[i + 1] == '\\' ? i + 2 : i};
    }
  }
  return {in.size()};
}

std::optional<KeyDecoder::Step> KeyDecoder::matchExtra(std::string_view in, bool final) const {
  const Extra* best = nullptr;
  bool longer = false;
  for (const Extra& e : extras_) {
    if (in.starts_with(e.bytes)) {
      if (!best || e.bytes.size() > best->bytes.size()) best = &e;
    } else if (std::string_view(e.bytes).starts_with(in)) {
      longer = true;
    }
  }
  if (longer && !final) return incomplete();
  if (best) return Step{best->bytes.size(), Event::ofKey(best->key)};
  return std::nullopt;
}

}  // namespace daylo::tk
