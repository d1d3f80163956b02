#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/fixture.h"

namespace daylo::tk {
namespace {

using std::chrono::milliseconds;
using namespace std::string_literals;
using Events = std::vector<Event>;

Event K(int code, int shift = 0, std::string text = {}) {
  return Event::ofKey(KeyEvent{code, shift, std::move(text)});
}
Event Ch(char c) {
  int code = 0, sh = 0;
  if (c >= 'a' && c <= 'z') code = c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') code = c, sh = shift::Shift;
  if ((c >= '0' && c <= '9') || c == ' ') code = c;
  return K(code, sh, std::string(1, c));
}
Event Press(int button, int x, int y, int sh = 0) {
  return Event::ofMouse({MouseEvent::Action::Press, button, x, y, sh});
}
Event Release(int button, int x, int y, int sh = 0) {
  return Event::ofMouse({MouseEvent::Action::Release, button, x, y, sh});
}
Event Drag(int button, int x, int y, int sh = 0) {
  return Event::ofMouse({MouseEvent::Action::Move, button, x, y, sh});
}
Event Wheel(bool up, int x, int y, int sh = 0) {
  return Event::ofMouse({up ? MouseEvent::Action::WheelUp : MouseEvent::Action::WheelDown, 0, x, y, sh});
}
Event Paste(std::string text) { return Event::ofPaste(std::move(text)); }

const Event kEsc = K(keys::Esc, 0, "\x1b");
const Event kEnter = K(keys::Enter, 0, "\r");
const Event kTab = K(keys::Tab, 0, "\t");
constexpr int S = shift::Shift, C = shift::Ctrl, A = shift::Alt;

std::string show(const Events& evs) {
  std::string out;
  for (const Event& e : evs) {
    if (e.type == Event::Type::Key) {
      out += "KEY " + std::to_string(e.key.code) + " " + std::to_string(e.key.shift) + " [";
      for (unsigned char c : e.key.text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
        out += hex;
      }
      out += "] ";
    } else if (e.type == Event::Type::Mouse) {
      static constexpr const char* kActions[] = {"P ", "R ", "M ", "WU ", "WD "};
      out += std::string("MOUSE ") + kActions[static_cast<int>(e.mouse.action)] +
             std::to_string(e.mouse.button) + " " + std::to_string(e.mouse.x) + " " +
             std::to_string(e.mouse.y) + " " + std::to_string(e.mouse.shift) + " ";
    } else if (e.type == Event::Type::Paste) {
      out += "PASTE [";
      for (unsigned char c : e.text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
        out += hex;
      }
      out += "] ";
    } else {
      out += "TERMINATE ";
    }
  }
  return out;
}

// Everything that comes out at once, without any timeout passing.
Events drain(KeyDecoder& d, milliseconds now) {
  Events out;
  while (auto e = d.next(now)) out.push_back(*e);
  return out;
}

// Feeds the bytes at 0 ms and collects what they give, first at once, then after
// every timeout has passed.
Events decodeAll(std::string_view bytes, Events* atOnce = nullptr) {
  KeyDecoder d;
  d.feed(bytes, milliseconds(0));
  Events now = drain(d, milliseconds(0));
  if (atOnce) *atOnce = now;
  Events later = drain(d, milliseconds(1000));
  now.insert(now.end(), later.begin(), later.end());
  return now;
}

struct Case {
  std::string bytes;
  Events want;
};

using test::hexBytes;

void checkCases(const std::vector<Case>& cases, bool mustBeImmediate) {
  for (const Case& c : cases) {
    Events atOnce;
    Events got = decodeAll(c.bytes, &atOnce);
    EXPECT_EQ(show(got), show(c.want)) << "bytes: " << hexBytes(c.bytes);
    if (mustBeImmediate) {
      EXPECT_EQ(show(atOnce), show(c.want)) << "waited: " << hexBytes(c.bytes);
    }
  }
}

TEST(KeyDecoder, TerminalKeySequences) {
  checkCases(
      {
          {"\x1b[A", {K(keys::Up)}},
          {"\x1b[B", {K(keys::Down)}},
          {"\x1b[C", {K(keys::Right)}},
          {"\x1b[D", {K(keys::Left)}},
          {"\x1bOA", {K(keys::Up)}},
          {"\x1bOD", {K(keys::Left)}},
          {"\x1b[1;2A", {K(keys::Up, S)}},
          {"\x1b[1;2B", {K(keys::Down, S)}},
          {"\x1b[1;2C", {K(keys::Right, S)}},
          {"\x1b[1;2D", {K(keys::Left, S)}},
          {"\x1b[1;5C", {K(keys::Right, C)}},
          {"\x1b[1;3D", {K(keys::Left, A)}},
          {"\x1b[1;8A", {K(keys::Up, S | A | C)}},
          {"\x1b[H", {K(keys::Home)}},
          {"\x1b[F", {K(keys::End)}},
          {"\x1b[1~", {K(keys::Home)}},
          {"\x1b[4~", {K(keys::End)}},
          {"\x1b[7~", {K(keys::Home)}},
          {"\x1b[8~", {K(keys::End)}},
          {"\x1bOH", {K(keys::Home)}},
          {"\x1bOF", {K(keys::End)}},
          {"\x1b[5~", {K(keys::PgUp)}},
          {"\x1b[6~", {K(keys::PgDn)}},
          {"\x1b[5;5~", {K(keys::PgUp, C)}},
          {"\x1b[2~", {K(keys::Insert)}},
          {"\x1b[3~", {K(keys::Delete)}},
          {"\x1b[2;2~", {K(keys::Insert, S)}},
          {"\x1b[2;5~", {K(keys::Insert, C)}},
          {"\x1b[3;2~", {K(keys::Delete, S)}},
          {"\x1bOP", {K(keys::F1)}},
          {"\x1bOQ", {K(keys::F2)}},
          {"\x1bOR", {K(keys::F3)}},
          {"\x1bOS", {K(keys::F4)}},
          {"\x1bO2P", {K(keys::F1, S)}},
          {"\x1b[11~", {K(keys::F1)}},
          {"\x1b[12~", {K(keys::F2)}},
          {"\x1b[15~", {K(keys::F5)}},
          {"\x1b[17~", {K(keys::F6)}},
          {"\x1b[18~", {K(keys::F7)}},
          {"\x1b[19~", {K(keys::F8)}},
          {"\x1b[20~", {K(keys::F9)}},
          {"\x1b[21~", {K(keys::F10)}},
          {"\x1b[23~", {K(keys::F11)}},
          {"\x1b[24~", {K(keys::F12)}},
          {"\x1b[24;2~", {K(keys::F12, S)}},
          {"\x1b[1;2P", {K(keys::F1, S)}},
          {"\x1b[1;5S", {K(keys::F4, C)}},
          {"\x1b[[A", {K(keys::F1)}},
          {"\x1b[[B", {K(keys::F2)}},
          {"\x1b[[E", {K(keys::F5)}},
          {"\x1b[Z", {K(keys::Tab, S)}},
          {"\x1bOM", {kEnter}},
          {"\x1bOp\x1bOy\x1bOk", {Ch('0'), Ch('9'), K(0, 0, "+")}},
          // Alt+arrow as some terminals send it: Esc in front of the sequence.
          {"\x1b\x1b[A", {K(keys::Up, A)}},
      },
      true);
}

TEST(KeyDecoder, SingleBytesAndCharacters) {
  checkCases(
      {
          {"\r", {kEnter}},
          {"\n", {kEnter}},
          {"\t", {kTab}},
          {"\x7f", {K(keys::Backspace, 0, "\b")}},
          {"\x08", {K(keys::Backspace, 0, "\b")}},
          {"\x03", {K('C', C)}},
          {"\x01\x1a", {K('A', C), K('Z', C)}},
          {"\x00"s, {K(keys::Space, C)}},
          {"\x1c\x1d\x1e\x1f", {}},  // Ctrl+\ ] ^ _ have no key
          {"a", {Ch('a')}},
          {"Z", {Ch('Z')}},
          {"7", {Ch('7')}},
          {" ", {Ch(' ')}},
          {"+", {K(0, 0, "+")}},
          {"\xc3\xa9", {K(0, 0, "\xc3\xa9")}},                      // e acute
          {"\xe2\x94\x80", {K(0, 0, "\xe2\x94\x80")}},              // box drawing
          {"\xf0\x9f\x98\x80", {K(0, 0, "\xf0\x9f\x98\x80")}},      // emoji
          {"\xc2\x85\xc2\x9b", {}},                                 // C1 controls typed as UTF-8
      },
      true);
}

TEST(KeyDecoder, AltAsEscPrefix) {
  checkCases(
      {
          {"\x1bn", {K('N', A, "n")}},
          {"\x1bN", {K('N', A | S, "N")}},
          {"\x1b" "5", {K('5', A, "5")}},
          {"\x1b\r", {K(keys::Enter, A)}},
          {"\x1b\x7f", {K(keys::Backspace, A)}},
          {"\x1b.", {K(0, A, ".")}},       // Alt with a character that has no code
          {"\x1b\xc3\xa9", {K(0, A, "\xc3\xa9")}},  // Alt with a non-ASCII character
          {"\x1b\xc2\x85", {}},          // ... but a C1 control is none
      },
      true);
}

// A byte above 0x7F that is not part of valid UTF-8 is dropped: never Alt with the
// byte's low bits (0xEF would be Alt+O, 0xE3 Alt+C), never a C1 control (0x9B, CSI).
TEST(KeyDecoder, StrayHighBytesAreNeverCommands) {
  checkCases(
      {
          {"\x9b", {}},
          {"\x9b" "A", {Ch('A')}},
          {"\x8f" "A", {Ch('A')}},
          {"S\xe3o", {Ch('S'), Ch('o')}},
          {"\xef\xec\xf3"s, {}},
          {"\xee-", {K(0, 0, "-")}},
          {"\xc1", {}},                 // never a UTF-8 lead byte
          {"\xb1" "1", {Ch('1')}},      // a stray continuation byte
          {"\xe1" "a", {Ch('a')}},
      },
      true);
  // A valid UTF-8 lead byte with nothing after it: dropped once the timeout has passed.
  checkCases({{"\xc3", {}}, {"\xee", {}}, {"\xf3\xa0", {}}, {"\x1b\xef", {kEsc}}}, false);
  // In a paste too.
  checkCases({{"\x1b[200~a\x9b\xe3" "b\x1b[201~", {Paste("ab")}}}, true);
}

// A terminal in a single-byte character set: its bytes are that set's characters,
// typed as UTF-8; bytes that are no character of it are dropped.
TEST(KeyDecoder, SingleByteCharacterSet) {
  KeyDecoder::HighBytes latin1{};
  for (char32_t b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = b;
  const Case cases[] = {
      {"caf\xe9"s, {Ch('c'), Ch('a'), Ch('f'), K(0, 0, "\xc3\xa9")}},
      {"\xc9", {K(0, 0, "\xc3\x89")}},
      {"\x9b\x85", {}},                                  // C1 controls
      {"\x1b\xe9", {K(0, A, "\xc3\xa9")}},               // Alt with a letter of the set
      {"\x1b[200~S\xe3o\x1b[201~", {Paste("S\xc3\xa3o")}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.setCharset(latin1);
    d.feed(c.bytes, milliseconds(0));
    EXPECT_EQ(show(drain(d, milliseconds(1000))), show(c.want)) << hexBytes(c.bytes);
  }
  KeyDecoder ascii;
  ascii.setCharset({});
  ascii.feed("a\xe9\xc3\xa9" "b", milliseconds(0));
  EXPECT_EQ(show(drain(ascii, milliseconds(1000))), show({Ch('a'), Ch('b')}));
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  d.feed("\x1b", milliseconds(100));
  EXPECT_FALSE(d.next(milliseconds(100)));
  EXPECT_FALSE(d.next(milliseconds(124)));
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), milliseconds(125));
  EXPECT_EQ(show({*d.next(milliseconds(125))}), show({kEsc}));
  EXPECT_FALSE(d.deadline());
  EXPECT_FALSE(d.next(milliseconds(1000)));
}

TEST(KeyDecoder, EscThenLetterWithinTimeoutIsAlt) {
  KeyDecoder d;
  d.feed("\x1b", milliseconds(0));
  EXPECT_FALSE(d.next(milliseconds(10)));
  d.feed("x", milliseconds(10));
  EXPECT_EQ(show(drain(d, milliseconds(10))), show({K('X', A, "x")}));
}

TEST(KeyDecoder, EscThenLetterAfterTimeoutIsEscAndLetter) {
  // Even when nobody asked in between: the Esc was final before the letter came.
  KeyDecoder d;
  d.feed("\x1b", milliseconds(0));
  d.feed("x", milliseconds(40));
  EXPECT_EQ(show(drain(d, milliseconds(40))), show({kEsc, Ch('x')}));
}

TEST(KeyDecoder, TwoEscsAreTwoEscKeys) {
  EXPECT_EQ(show(decodeAll("\x1b\x1b")), show({kEsc, kEsc}));
  EXPECT_EQ(show(decodeAll("\x1b\x1bx")), show({kEsc, K('X', A, "x")}));
}

TEST(KeyDecoder, SequenceSplitAcrossFeeds) {
  std::string seq = "\x1b[1;2A\x1b[<0;5;6M\xe2\x94\x80\x1bOP";
  Events want = decodeAll(seq);
  ASSERT_EQ(want.size(), 4u);
  for (std::size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    d.feed(seq.substr(0, cut), milliseconds(0));
    Events got = drain(d, milliseconds(5));
    d.feed(seq.substr(cut), milliseconds(10));
    Events rest = drain(d, milliseconds(10));
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(show(got), show(want)) << "cut at " << cut;
  }
}

TEST(KeyDecoder, Mouse) {
  auto x10 = [](int b, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(b + 32) + static_cast<char>(x + 33) +
           static_cast<char>(y + 33);
  };
  checkCases(
      {
          {x10(0, 10, 5) + x10(3, 10, 5), {Press(1, 10, 5), Release(1, 10, 5)}},
          {x10(2, 0, 0) + x10(3, 1, 0), {Press(2, 0, 0), Release(2, 1, 0)}},
          {x10(1, 79, 24), {Press(4, 79, 24)}},
          {x10(0 | 4 | 16, 3, 4), {Press(1, 3, 4, S | C)}},
          {x10(0, 100, 2), {Press(1, 100, 2)}},   // columns past 94 come as bytes >= 0x80
          {x10(64, 1, 1) + x10(65, 1, 1), {Wheel(true, 1, 1), Wheel(false, 1, 1)}},
          {x10(32, 4, 1) + x10(34, 5, 1), {Drag(1, 4, 1), Drag(2, 5, 1)}},  // drags
          {x10(35, 1, 1) + x10(66, 1, 1), {}},     // motion without a button, wheel sideways
          {"\x1b[<0;11;6M\x1b[<0;11;6m", {Press(1, 10, 5), Release(1, 10, 5)}},
          {"\x1b[<2;1;1M\x1b[<2;1;1m", {Press(2, 0, 0), Release(2, 0, 0)}},
          {"\x1b[<1;80;25M", {Press(4, 79, 24)}},
          {"\x1b[<4;2;3M", {Press(1, 1, 2, S)}},
          {"\x1b[<8;2;3M", {Press(1, 1, 2, A)}},
          {"\x1b[<64;2;3M\x1b[<65;2;3M\x1b[<35;2;3M\x1b[<32;2;3M",
           {Wheel(true, 1, 2), Wheel(false, 1, 2), Drag(1, 1, 2)}},
          {"\x1b[<0;2;3M\x1b[<32;3;3M\x1b[<32;4;4M\x1b[<0;4;4m",
           {Press(1, 1, 2), Drag(1, 2, 2), Drag(1, 3, 3), Release(1, 3, 3)}},
          {"\x1b[<68;2;3M\x1b[<36;2;3M", {Wheel(true, 1, 2, S), Drag(1, 1, 2, S)}},
          {"\x1b[<128;2;3M\x1b[<66;2;3M\x1b[<64;2;3m", {}},  // button 8, sideways, a wheel "release"
          {"\x1b[<0;300;200M", {Press(1, 299, 199)}},
          {"\x1b[<0;0;0M", {}},  // no cell 0 in 1-based coordinates
          {"\x1b[32;11;6M", {Press(1, 10, 5)}},  // urxvt
      },
      true);
}

TEST(KeyDecoder, BracketedPasteIsOnePasteEvent) {
  checkCases(
      {
          {"\x1b[200~ab\x1b[201~", {Paste("ab")}},
          // Line breaks and TABs stay as they came: no Enter or Tab key is pressed.
          {"\x1b[200~a\r\nb\nc\rd\x1b[201~", {Paste("a\r\nb\nc\rd")}},
          {"\x1b[200~a\tb\n\x1b[201~", {Paste("a\tb\n")}},
          // Other control bytes are dropped, escape sequences inside the text go whole.
          {"\x1b[200~a\x01\x7f\x08\x1b[31mb\x1b]0;title\ac\x1b" "d\x1b[201~", {Paste("abcd")}},
          // UTF-8 stays; bytes that are not UTF-8 and C1 controls go.
          {"\x1b[200~\xc3\xa9\xff\xc2\x85x\x1b[201~", {Paste("\xc3\xa9x")}},
          // An Esc in pasted text is not a key, and after the paste keys work again.
          {"\x1b[200~\x1b\x1b[201~\x1b[A", {K(keys::Up)}},
          {"\x1b[200~\x1b[201~x", {Ch('x')}},  // an empty paste is nothing
          {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~", {Paste("a"), Paste("b")}},
          {"\x1b[201~x", {Ch('x')}},  // a stray end marker
      },
      true);
  // A paste read in pieces is still one paste.
  KeyDecoder d;
  d.feed("\x1b[200~a\r", milliseconds(0));
  Events got = drain(d, milliseconds(0));
  d.feed("\nb\xe6\x97", milliseconds(1));
  Events more = drain(d, milliseconds(1));
  d.feed("\xa5\x1b[20", milliseconds(2));
  Events most = drain(d, milliseconds(2));
  d.feed("1~", milliseconds(3));
  got.insert(got.end(), more.begin(), more.end());
  got.insert(got.end(), most.begin(), most.end());
  Events rest = drain(d, milliseconds(3));
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(show(got), show({Paste("a\r\nb\xe6\x97\xa5")}));

  // A paste whose end marker never comes is over once the input pauses: its text
  // arrives then, and the keys after it work (a slow paste with short gaps stays
  // one paste).
  KeyDecoder stuck;
  stuck.feed("\x1b[200~ab", milliseconds(0));
  stuck.feed("c\x1b[31m", milliseconds(200));
  EXPECT_EQ(show(drain(stuck, milliseconds(300))), "");
  EXPECT_EQ(stuck.deadline(), milliseconds(200) + KeyDecoder::kPasteTimeout);
  EXPECT_EQ(show(drain(stuck, milliseconds(700))), show({Paste("abc")}));
  EXPECT_FALSE(stuck.deadline());
  stuck.feed("\x1b[6~", milliseconds(2000));
  EXPECT_EQ(show(drain(stuck, milliseconds(2000))), show({K(keys::PgDn)}));
  stuck.feed("\x1b", milliseconds(3000));
  EXPECT_EQ(show(drain(stuck, milliseconds(3100))), show({kEsc}));
  // The same when the next bytes come before anyone asked: the paste comes first.
  KeyDecoder late;
  late.feed("\x1b[200~ab", milliseconds(0));
  late.feed("\x1b[6~", milliseconds(1000));
  EXPECT_EQ(show(drain(late, milliseconds(1000))), show({Paste("ab"), K(keys::PgDn)}));
}

TEST(KeyDecoder, ABurstOfTextWithTabsOrEscsIsAPasteWhereNoTerminalBracketedIt) {
  // A terminal without bracketed paste sends a pasted text as it stands, in one read:
  // its Tabs and Escs must not move the focus or press Cancel.
  checkCases(
      {
          {"ab\tcd\x1b" "ef\r\n", {Paste("ab\tcdef\r\n")}},
          {"Dentist\t3pm", {Paste("Dentist\t3pm")}},
          {"\xc3\xa9t\xc3\xa9\tok", {Paste("\xc3\xa9t\xc3\xa9\tok")}},
          // Keys, not a paste: too little text, or no Tab, line break or Esc in it.
          {"ok\x1bo", {Ch('o'), Ch('k'), K('O', A, "o")}},
          {"a\tb", {Ch('a'), kTab, Ch('b')}},
          {"\t\t\t\t\t", {kTab, kTab, kTab, kTab, kTab}},
          {"abcdef", {Ch('a'), Ch('b'), Ch('c'), Ch('d'), Ch('e'), Ch('f')}},
          {"\x1b[A\x1b[A\x1b[A\r", {K(keys::Up), K(keys::Up), K(keys::Up), kEnter}},
          {"\x1b[<0;10;10M\x1b[<0;10;10m\r", {Press(1, 9, 9), Release(1, 9, 9), kEnter}},
      },
      true);
  // The rest of a long paste, read soon after, belongs to it, however short; keys
  // right after a short burst are keys.
  const std::string longText = std::string(70, 'x') + "\t";
  KeyDecoder d;
  d.feed(longText, milliseconds(0));
  d.feed("\tg", milliseconds(5));
  EXPECT_EQ(show(drain(d, milliseconds(5))), show({Paste(longText), Paste("\tg")}));
  // Typed a while later, a Tab is a key again.
  d.feed("\t", milliseconds(500));
  EXPECT_EQ(show(drain(d, milliseconds(500))), show({kTab}));
  d.feed("abc\tdef", milliseconds(1000));
  d.feed("\t", milliseconds(1005));
  EXPECT_EQ(show(drain(d, milliseconds(1005))), show({Paste("abc\tdef"), kTab}));
  // Where the terminal brackets its pastes, a burst is keys.
  KeyDecoder bracketing;
  bracketing.takeBurstsForPastes(false);
  bracketing.feed("ab\tc", milliseconds(0));
  EXPECT_EQ(show(drain(bracketing, milliseconds(100))), show({Ch('a'), Ch('b'), kTab, Ch('c')}));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  checkCases(
      {
          {"\x1b[99~x", {Ch('x')}},
          {"\x1b[?1;2cx", {Ch('x')}},            // device attributes report
          {"\x1b[12;40Rx", {Ch('x')}},           // cursor position report
          {"\x1b[1;2;3;4;5Ax", {Ch('x')}},
          {"\x1b[ qx", {Ch('x')}},               // intermediate byte
          {"\x1b[>0;276;0cx", {Ch('x')}},
          {"\x1bOzx", {Ch('x')}},
          {"\x1b]11;rgb:0000/0000/0000\x1b\\x", {Ch('x')}},
          {"\x1b]0;\xc3\xa9t\xff\ax", {Ch('x')}},
          {"\x1bP1$r0m\x1b\\x", {Ch('x')}},
          {"\x1b[" + std::string(500, '1') + "Ax", {Ch('x')}},          // too long
          {"\x1b]" + std::string(5000, 'y') + "\ax", {Ch('x')}},        // too long
          {"\x1b[1;\rx", {kEnter, Ch('x')}},   // malformed: the odd byte is read afresh
          {"\x1b[[Zx", {Ch('x')}},
      },
      true);
  // Unfinished at the timeout: dropped, never typed.
  checkCases({{"\x1b[1;2", {}}, {"\x1b]0;abc", {}}, {"\x1b[M\x20", {}}}, false);
  // Introducers alone are Alt keys at the timeout, never typed.
  checkCases({{"\x1b[", {K(0, A, "[")}}, {"\x1b]", {K(0, A, "]")}}, {"\x1bO", {K('O', A | S, "O")}}, {"\x1bP", {K('P', A | S, "P")}}},
             false);
}

TEST(KeyDecoder, ExtraSequencesComeFirst) {
  KeyDecoder d;
  d.addSequence("\x1b[25~", KeyEvent{keys::F1, S, ""});
  d.addSequence("\x1bOw", KeyEvent{keys::Home, 0, ""});
  d.feed("\x1b[25~\x1bOw\x1b[A", milliseconds(0));
  EXPECT_EQ(show(drain(d, milliseconds(0))), show({K(keys::F1, S), K(keys::Home), K(keys::Up)}));
}

// Valid UTF-8 without control characters (`breaks`: but TAB, CR and LF).
bool validText(const std::string& s, bool breaks = false) {
  for (std::size_t i = 0; i < s.size();) {
    if (breaks && (s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    auto b0 = static_cast<unsigned char>(s[i]);
    int n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (b0 >= 0x80 && (b0 < 0xC2 || b0 > 0xF4)) return false;
    if (i + n > s.size()) return false;
    cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += n;
  }
  return true;
}

TEST(KeyDecoder, ByteSoupGivesOnlyCleanEvents) {
  // Deterministic pseudo-random bytes, biased towards Esc and sequence bytes, with
  // paste markers now and then, fed in pieces of random size with random gaps, some
  // past the timeouts.
  std::uint32_t state = 12345;
  auto rnd = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  static constexpr std::string_view kInteresting = "\x1b[O];<M~\a\\0123456789\r\n\t\x7f\x08";
  KeyDecoder d;
  milliseconds now(0);
  std::size_t events = 0, total = 0, pastes = 0;
  while (total < 100000) {
    std::string chunk;
    std::size_t len = 1 + rnd() % 16;
    for (std::size_t i = 0; i < len; ++i) {
      std::uint32_t r = rnd();
      if ((r & 255) < 2) chunk += (r & 1) ? "\x1b[201~" : "\x1b[200~";  // now and then a paste
      chunk += (r & 3) == 0 ? kInteresting[(r >> 2) % kInteresting.size()] : static_cast<char>(r >> 4);
    }
    total += len;
    d.feed(chunk, now);
    now += milliseconds(rnd() % 40);
    while (auto e = d.next(now)) {
      ++events;
      if (e->type == Event::Type::Key) {
        const std::string& t = e->key.text;
        bool special = t == "\r" || t == "\t" || t == "\b" || t == "\x1b";
        ASSERT_TRUE(special || validText(t)) << hexBytes(t);
        if (special) {
          ASSERT_NE(e->key.code, 0);
        }
        ASSERT_FALSE(e->key.code == 0 && t.empty());
      } else if (e->type == Event::Type::Mouse) {
        ASSERT_GE(e->mouse.x, 0);
        ASSERT_GE(e->mouse.y, 0);
      } else if (e->type == Event::Type::Paste) {
        ++pastes;
        ASSERT_FALSE(e->text.empty());
        ASSERT_TRUE(validText(e->text, true)) << hexBytes(e->text);
      }
    }
  }
  EXPECT_GT(events, 1000u);
  EXPECT_GT(pastes, 0u);
  // Whatever was left pending resolves after the timeout and the decoder is idle.
  drain(d, now + milliseconds(1000));
  EXPECT_FALSE(d.deadline());
}

}  // namespace
}  // namespace daylo::tk
