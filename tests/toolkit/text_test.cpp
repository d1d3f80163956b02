// How stored bytes reach the screen: UTF-8 as it is, every other byte as its code
// page 437 glyph, control bytes as the PC's pictures, widths in display columns.
#include "toolkit/text.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <memory>
#include <functional>
#include <random>
#include <string>

#include "fixture.h"
#include "toolkit/command_button.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/picture_box.h"
#include "toolkit/text_buffer.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::hexBytes;

std::u32string glyphs(std::string_view bytes) {
  std::u32string out;
  forEachGlyph(bytes, [&](const Glyph& g) { out += g.ch; });
  return out;
}

struct GlyphCase {
  std::string bytes;
  std::u32string shown;
  int width;
};

const GlyphCase kGlyphCases[] = {
    {"abc", U"abc", 3},
    {"\xC3\xA9", U"\u00E9", 1},                 // é in UTF-8
    {"\xE6\x97\xA5", U"\u65E5", 2},             // 日, two columns
    {"\xF0\x9F\x98\x80", U"\U0001F600", 2},     // an emoji, four bytes
    {"\x82", U"\u00E9", 1},                     // é of code page 437
    {"\xEE", U"\u03B5", 1},                     // ε, the record end of the notes file
    {"\x81", U"\u00FC", 1},                     // ü
    {"x\x94y", U"x\u00F6y", 3},                 // ö between ASCII
    {"\x01", U"\u263A", 1},                     // ☺
    {"\x1B[2J", U"\u2190[2J", 4},               // Esc as ←: no escape sequence gets out
    {"\x7F", U"\u2302", 1},                     // ⌂
    {"\x07\x08\x0C", U"\u2022\u25D8\u2640", 3}, // bell, backspace, form feed
    {"\xC2\x9B", U"\u252C\u00A2", 2},           // C1 CSI in UTF-8: two glyphs, no control
    {"\xC2\x85", U"\u252C\u00E0", 2},           // C1 NEL
    {"\xC0\xAF", U"\u2514\u00BB", 2},           // overlong "/"
    {"\xE0\x80\xAF", U"\u03B1\u00C7\u00BB", 3}, // overlong "/" in three bytes
    {"\xF0\x80\x80\xAF", U"\u2261\u00C7\u00C7\u00BB", 4},  // overlong in four bytes
    {"\xED\xA0\x80", U"\u03C6\u00E1\u00C7", 3}, // a surrogate
    {"\xF4\x90\x80\x80", U"\u2320\u00C9\u00C7\u00C7", 4},  // past U+10FFFF
    {"\xE6\x97", U"\u00B5\u00F9", 2},           // 日 cut short
    {"\xE6\x97" "a", U"\u00B5\u00F9" "a", 3},   // ... and followed by ASCII
    {"\xFF\xFE", U"\u00A0\u25A0", 2},
};

TEST(TextGlyphs, ValidUtf8AsItIsOtherBytesAsCodePage437) {
  for (const auto& c : kGlyphCases) {
    EXPECT_EQ(glyphs(c.bytes), c.shown) << hexBytes(c.bytes);
    EXPECT_EQ(displayWidth(c.bytes), c.width) << hexBytes(c.bytes);
  }
}

// The widths are the C library's (wcwidth in a UTF-8 locale), also where they are
// known without asking it.
TEST(TextGlyphs, WidthsAreTheCLibrarys) {
  locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  ASSERT_NE(utf8, locale_t{});
  locale_t old = ::uselocale(utf8);
  for (char32_t cp = 0xA0; cp < 0x3000; ++cp) {
    int want = ::wcwidth(static_cast<wchar_t>(cp));
    if (want < 0) want = 1;  // unknown: one column
    ASSERT_EQ(codePointWidth(cp), want) << std::hex << static_cast<unsigned>(cp);
  }
  ::uselocale(old);
  ::freelocale(utf8);
}

TEST(TextGlyphs, EveryByteAloneShowsAPrintableGlyph) {
  for (int b = 0; b < 256; ++b) {
    std::string s(1, static_cast<char>(b));
    std::u32string g = glyphs(s);
    ASSERT_EQ(g.size(), 1u) << b;
    char32_t ch = g[0];
    EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(ch, static_cast<char32_t>(b));
    }
  }
}

struct PrefixCase {
  std::string bytes;
  int columns;
  size_t prefix;
};

const PrefixCase kPrefixCases[] = {
    {"abcdef", 3, 3},
    {"a\xE6\x97\xA5" "b", 1, 1},  // 日 does not fit in one more column
    {"a\xE6\x97\xA5" "b", 2, 1},
    {"a\xE6\x97\xA5" "b", 3, 4},
    {"\xC3\xA9\xC3\xA9", 1, 2},   // never half of é
    {"\x82\x82", 1, 1},
    {"ab", 0, 0},
    {"ab", 9, 2},
};

TEST(TextGlyphs, PrefixForWidthNeverCutsACharacter) {
  for (const auto& c : kPrefixCases)
    EXPECT_EQ(prefixForWidth(c.bytes, c.columns), c.prefix) << hexBytes(c.bytes) << c.columns;
}

int widthOf(char32_t ch) {
  std::string utf8 = encodeUtf8(ch);
  Glyph g = decodeGlyph(utf8);
  return g.bytes == utf8.size() ? g.width : -1;
}

// What a terminal may be sent: no control character, and a wide tail only right
// after a character two columns wide, which is always followed by its tail.
void expectScreenClean(const Screen& s, const std::string& what) {
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) {
      char32_t ch = s.at(x, y).ch;
      if (ch == kWideTail) {
        ASSERT_TRUE(x > 0 && widthOf(s.at(x - 1, y).ch) == 2)
            << "lone wide tail at " << x << "," << y << " after " << what;
        continue;
      }
      ASSERT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0xD800 && ch <= 0xDFFF) ||
                   ch > 0x10FFFF)
          << "U+" << std::hex << static_cast<unsigned>(ch) << " at " << std::dec << x << ","
          << y << " after " << what;
      int w = widthOf(ch);
      ASSERT_GE(w, 1) << "unprintable U+" << std::hex << static_cast<unsigned>(ch) << " after "
                      << what;
      if (w == 2) {
        ASSERT_TRUE(x + 1 < Screen::kWidth && s.at(x + 1, y).ch == kWideTail)
            << "wide character without its tail at " << x << "," << y << " after " << what;
      }
    }
}

// A wide character (日, U+65E5) at the edges of what holds it: shown whole or not at
// all, and never leaving half of itself or of what it overwrote.
struct WideCase {
  const char* what;
  int boxLeft, boxWidth;
  bool inFrame;  // the box sits in a frame whose inside is columns 1-4
  std::function<void(PictureBox&)> draw;
  std::u32string row0;  // screen row of the box, from column `from` on
  int from;
};

const std::u32string kT{kWideTail};

const WideCase kWideCases[] = {
    {"cut at the box's right edge", 0, 5, false, [](PictureBox& p) { p.print("ab日日"); },
     U"ab日" + kT + U" ", 0},
    {"overprinted from its tail", 0, 10, false,
     [](PictureBox& p) {
       p.print("日日");
       p.setCurrentX(1);
       p.setCurrentY(0);
       p.print("日");
     },
     U" 日" + kT + U" ", 0},
    {"overprinted on its tail by one column", 0, 10, false,
     [](PictureBox& p) {
       p.print("日日");
       p.setCurrentX(1);
       p.setCurrentY(0);
       p.print("a");
     },
     U" a日" + kT, 0},
    {"left of the box", 0, 10, false,
     [](PictureBox& p) {
       p.setCurrentX(-1);
       p.print("日x");
     },
     U" x", 0},
    {"cut by the screen's right edge", 77, 6, false, [](PictureBox& p) { p.print("ab日"); },
     U"ab ", 77},
    {"just inside the screen", 78, 6, false, [](PictureBox& p) { p.print("日"); },
     U"日" + kT, 78},
    {"cut by a frame", 0, 10, true, [](PictureBox& p) { p.print("abc日"); },
     U"\u2502abc \u2502", 0},
};

TEST(TextOnScreen, WideCharactersAreNeverCutInHalf) {
  for (const auto& c : kWideCases) {
    FormFixture f;
    Frame frame("Frame1");
    test::place(frame, 0, 0, 6, 3);
    PictureBox pic("Picture1");
    test::place(pic, c.boxLeft, 0, c.boxWidth, 1);
    pic.backColor = colors::LightGrey;
    if (c.inFrame) {
      f.form.adopt(frame);
      frame.adopt(pic);
    } else {
      f.form.adopt(pic);
    }
    c.draw(pic);
    int y = c.inFrame ? 1 : 0;
    std::u32string got;
    for (int x = c.from; x < c.from + static_cast<int>(c.row0.size()); ++x)
      got += f.h.cell(x, y).ch;
    EXPECT_EQ(got, c.row0) << c.what;
    EXPECT_NO_FATAL_FAILURE(expectScreenClean(f.h.screen(), c.what));
  }
}

// Random bytes, biased to what breaks decoders: control bytes, lead and
// continuation bytes, pieces of wide characters.
std::string randomBytes(std::mt19937& rng) {
  static const std::string kPieces[] = {"\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xC2\x9B", "\x1B[",
                                        "\xED\xA0\x80", "\xE6", "\x97", "\r\n", "\t", "\xEE"};
  std::uniform_int_distribution<int> len(0, 40), kind(0, 3), byte(0, 255);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::string s;
  for (int n = len(rng); n > 0; --n) {
    switch (kind(rng)) {
      case 0: s += kPieces[piece(rng)]; break;
      case 1: s += static_cast<char>((byte(rng) & 0x3F) | 0x80); break;
      default: s += static_cast<char>(byte(rng)); break;
    }
  }
  return s;
}

TEST(TextOnScreen, RandomBytesNeverPutAControlCharacterOrAHalfCharacterOnTheScreen) {
  FormFixture f;
  PictureBox pic("Picture1");
  test::place(pic, 3, 2, 13, 5);
  f.form.adopt(pic);
  // A second box that runs off the form's right edge: the screen's clip cuts it.
  PictureBox edge("Picture2");
  test::place(edge, 71, 10, 12, 3);
  f.form.adopt(edge);
  Frame frame("Frame1");
  test::place(frame, 20, 12, 11, 6);
  f.form.adopt(frame);
  PictureBox inFrame("Picture3");  // wider than the frame's inside
  test::place(inFrame, 1, 0, 20, 3);
  frame.adopt(inFrame);
  Label label("Label1");
  test::place(label, 40, 2, 9, 3);
  f.form.adopt(label);
  CommandButton button("Command1");
  test::place(button, 40, 8, 9, 3);
  f.form.adopt(button);

  std::mt19937 rng(20000229);
  std::uniform_int_distribution<int> pos(-3, 14);
  for (int round = 0; round < 2000; ++round) {
    std::string s = randomBytes(rng);
    for (PictureBox* p : {&pic, &edge, &inFrame}) {
      if (round % 7 == 0) p->cls();
      p->setCurrentX(pos(rng));
      p->setCurrentY(pos(rng) % 4);
      p->print(s, round % 2 == 0);
    }
    label.setCaption(s);
    button.setCaption(s);
    frame.setCaption(s);
    f.form.setCaption(s);
    f.form.borderStyle = static_cast<BorderStyle>(round % 3);
    ASSERT_NO_FATAL_FAILURE(expectScreenClean(f.h.screen(), hexBytes(s)));
  }
}

TEST(Text, FitKeepingEndNeverCutsACharacter) {
  EXPECT_EQ(fitKeepingEnd("/short", 16), "/short");
  EXPECT_EQ(fitKeepingEnd("/media/\xc3\xa9t\xc3\xa9", 4), "\u2026\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(fitKeepingEnd("/media/\xc3\xa9t\xc3\xa9", 3), "\u2026t\xc3\xa9");
  EXPECT_EQ(fitKeepingEnd("/x/\xe6\x97\xa5\xe6\x97\xa5", 4), "\u2026\xe6\x97\xa5");  // a wide one does not fit twice
  EXPECT_EQ(fitKeepingEnd("abc", 0), "");
}


// A text in two pieces, as a text box's buffer is on both sides of its gap: a
// character, a CR LF and a word may run over from one piece into the other.
TEST(Text, StepsAndWordsOverTwoPieces) {
  TextRef t("a\xe6", "\x97\xa5\r\nb c");  // a, U+65E5 (3 bytes), CR LF, b, blank, c
  EXPECT_EQ(t.bytes(1, 3), "\xe6\x97\xa5");
  EXPECT_EQ(t.substr(1, 5), "\xe6\x97\xa5\r\n");
  EXPECT_EQ(stepAfter(t, 1), 4u);
  EXPECT_EQ(stepBefore(t, 4), 1u);
  EXPECT_EQ(stepStart(t, 2), 1u);
  EXPECT_EQ(stepAfter(t, 4), 6u);
  EXPECT_EQ(stepBefore(t, 6), 4u);
  EXPECT_EQ(stepStart(t, 5), 4u);
  EXPECT_EQ(wordAfter(t, 0), 4u);
  EXPECT_EQ(wordAfter(t, 6), 8u);
  EXPECT_EQ(wordBefore(t, 9), 8u);
  EXPECT_EQ(wordBefore(t, 6), 4u);
  EXPECT_EQ(wordAround(t, 2), (std::pair<size_t, size_t>{0, 4}));
  EXPECT_EQ(wordAround(t, 4), (std::pair<size_t, size_t>{0, 4}));  // at the line's end: the word before
}

// Edits anywhere give the text that the same edits give a string, the gap moving
// and growing as they need.
TEST(Text, ABufferEditedAnywhereHoldsWhatAStringWould) {
  std::mt19937 rng(4071996);
  TextBuffer buffer;
  std::string want = "start";
  buffer.assign(want);
  for (int i = 0; i < 3000; ++i) {
    size_t pos = rng() % (want.size() + 1);
    size_t removed = std::min<size_t>(rng() % 4, want.size() - pos);
    std::string inserted(rng() % (i % 500 == 0 ? 9000 : 6), static_cast<char>('a' + i % 26));
    want.replace(pos, removed, inserted);
    buffer.replace(pos, removed, inserted);
    ASSERT_EQ(buffer.size(), want.size()) << i;
    if (pos < want.size()) {
      ASSERT_EQ(buffer[pos], want[pos]) << i;
    }
    if (i % 97 == 0) {
      ASSERT_EQ(buffer.str(), want) << i;
    }
  }
  EXPECT_EQ(buffer.str(), want);
  EXPECT_EQ(buffer.ref().substr(0, want.size()), want);
  EXPECT_TRUE(buffer.equals(1, 3, want.substr(1, 3)));
}

}  // namespace
}  // namespace daylo::tk
