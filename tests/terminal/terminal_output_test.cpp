// The bytes for the terminal: replayed through a small emulator of the ANSI
// sequences they use, they make it show each screen, and an update sends little.
#include "terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "core/utf8.h"

namespace daylo::tk {
namespace {

// ANSI colour numbers of the PC colours (PC 1 blue is ANSI 4, ...).
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string csi(const std::string& params, char final) { return "\x1b[" + params + final; }

TerminalCapabilities ansiTerminal(bool bce, bool lateWrap) {
  TerminalCapabilities c;
  c.clear = "\x1b[H\x1b[2J";
  c.clearToEnd = "\x1b[K";
  c.resetStyle = "\x1b[m";
  c.bold = "\x1b[1m";
  c.reverse = "\x1b[7m";
  c.underline = "\x1b[4m";
  c.hideCursor = "\x1b[?25l";
  c.showCursor = "\x1b[?25h";
  c.wrapOff = "\x1b[?7l";
  c.wrapOn = "\x1b[?7h";
  for (int i = 0; i < 16; ++i) {
    c.foreground.push_back(csi(std::to_string(i < 8 ? 30 + i : 82 + i), 'm'));
    c.background.push_back(csi(std::to_string(i < 8 ? 40 + i : 92 + i), 'm'));
  }
  c.moveTo = [](int y, int x) { return csi(std::to_string(y + 1) + ";" + std::to_string(x + 1), 'H'); };
  c.moveToColumn = [](int x) { return csi(std::to_string(x + 1), 'G'); };
  c.colors = 16;
  c.backColorErase = bce;
  c.lateWrap = lateWrap;
  return c;
}

// What a terminal of that description shows: characters and ANSI colours (-1 where a
// cell was never written or cleared without a colour).
class Emulator {
 public:
  struct Shown {
    char32_t ch = U'~';
    int fg = -1, bg = -1;
  };
  Emulator(int columns, int lines, bool bce, bool lateWrap)
      : w_(columns), h_(lines), bce_(bce), lateWrap_(lateWrap),
        cells_(static_cast<std::size_t>(columns * lines)) {}

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
        std::size_t j = i + 2;
        bool privateMode = j < bytes.size() && bytes[j] == '?';
        if (privateMode) ++j;
        std::vector<int> params{0};
        for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
          if (bytes[j] == ';') params.push_back(0);
          else params.back() = params.back() * 10 + (bytes[j] - '0');
        }
        ASSERT_LT(j, bytes.size());
        sequence(privateMode, params, bytes[j]);
        i = j + 1;
        continue;
      }
      ASSERT_GE(static_cast<unsigned char>(bytes[i]), 0x20) << "control byte at " << i;
      char32_t ch = 0;
      int len = core::decodeUtf8(std::string_view(bytes).substr(i), ch);
      ASSERT_GT(len, 0) << "invalid UTF-8 at " << i;
      put(ch, ch >= 0x2E80 ? 2 : 1);  // the wide characters of the tests are CJK
      i += static_cast<std::size_t>(len);
    }
  }

  const Shown& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * w_ + x)]; }
  bool cursorShown() const { return cursorShown_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int scrolled() const { return scrolled_; }

 private:
  void sequence(bool privateMode, const std::vector<int>& p, char final) {
    if (privateMode) {
      if (p[0] == 25) cursorShown_ = final == 'h';
      if (p[0] == 7) wrap_ = final == 'h';
      return;
    }
    switch (final) {
      case 'H':
        y_ = std::max(p[0], 1) - 1;
        x_ = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
        pending_ = false;
        break;
      case 'G':
        x_ = std::max(p[0], 1) - 1;
        pending_ = false;
        break;
      case 'J':
        ASSERT_EQ(p[0], 2);
        for (Shown& c : cells_) c = Shown{U' ', -1, bce_ ? bg_ : -1};
        break;
      case 'K':
        ASSERT_EQ(p[0], 0);
        for (int x = x_; x < w_; ++x) cells_[static_cast<std::size_t>(y_ * w_ + x)] = Shown{U' ', -1, bce_ ? bg_ : -1};
        pending_ = false;
        break;
      case 'm':
        for (int n : p) {
          if (n == 0) fg_ = bg_ = -1;
          else if (n >= 30 && n <= 37) fg_ = n - 30;
          else if (n >= 90 && n <= 97) fg_ = n - 82;
          else if (n >= 40 && n <= 47) bg_ = n - 40;
          else if (n >= 100 && n <= 107) bg_ = n - 92;
        }
        break;
      default:
        FAIL() << "unexpected sequence ending in " << final;
    }
  }

  void put(char32_t ch, int width) {
    if (pending_ && wrap_) {
      x_ = 0;
      if (++y_ == h_) scroll();
    }
    pending_ = false;
    cells_[static_cast<std::size_t>(y_ * w_ + x_)] = Shown{ch, fg_, bg_};
    if (width == 2) cells_[static_cast<std::size_t>(y_ * w_ + x_ + 1)] = Shown{0, fg_, bg_};
    x_ += width;
    if (x_ >= w_) {
      x_ = w_ - 1;
      if (!wrap_) return;
      if (lateWrap_) {
        pending_ = true;
      } else {
        x_ = 0;
        if (++y_ == h_) scroll();
      }
    }
  }

  void scroll() {
    ++scrolled_;
    y_ = h_ - 1;
  }

  int w_, h_;
  bool bce_, lateWrap_;
  std::vector<Shown> cells_;
  int x_ = 0, y_ = 0, fg_ = -1, bg_ = -1, scrolled_ = 0;
  bool pending_ = false, wrap_ = true, cursorShown_ = true;
};

// Whether the emulator shows `s` at its top left and black around it; the
// foreground of a blank does not show.
void expectShows(const Emulator& e, const Screen& s, int columns, int lines, const std::string& what) {
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < columns; ++x) {
      Cell want = x < Screen::kWidth && y < Screen::kHeight ? s.at(x, y) : Cell{};
      const Emulator::Shown& got = e.at(x, y);
      ASSERT_EQ(got.ch, want.ch) << what << " at " << x << "," << y;
      ASSERT_EQ(got.bg, kAnsi[want.bg]) << what << " at " << x << "," << y;
      if (want.ch != U' ') {
        ASSERT_EQ(got.fg, kAnsi[want.fg]) << what << " at " << x << "," << y;
      }
    }
  }
}

// A month-like screen: words of a few colours on two backgrounds, a wide
// character now and then, changed at random between updates.
void scribble(Screen& s, std::mt19937& rng) {
  static const std::u32string kWords[] = {U"gym", U"Zürich", U"pay", U"service", U"日本", U"   ",
                                          U"birthday", U"3pm", U"│"};
  std::uniform_int_distribution<int> word(0, 8), col(0, Screen::kWidth - 1), row(0, Screen::kHeight - 1),
      colour(0, 15), changes(1, 30);
  for (int n = changes(rng); n > 0; --n) {
    const std::u32string& w = kWords[word(rng)];
    int x = col(rng), y = row(rng);
    Color fg = static_cast<Color>(colour(rng)), bg = rng() % 2 ? colors::LightGrey : colors::Blue;
    if (rng() % 8 == 0) {
      // Now and then a row blank to its end, as an emptied line of a note.
      if (s.at(x, y).ch == kWideTail && x > 0) s.at(x - 1, y) = Cell{U' ', fg, bg};
      for (int i = x; i < Screen::kWidth; ++i) s.at(i, y) = Cell{U' ', fg, bg};
      continue;
    }
    for (char32_t ch : w) {
      bool wide = ch >= 0x2E80;
      if (x + (wide ? 2 : 1) > Screen::kWidth) break;
      // Never half of a wide character left behind.
      if (s.at(x, y).ch == kWideTail && x > 0) s.at(x - 1, y) = Cell{U' ', fg, bg};
      s.at(x, y) = Cell{ch, fg, bg};
      if (wide) s.at(++x, y) = Cell{kWideTail, fg, bg};
      ++x;
      if (x < Screen::kWidth && s.at(x, y).ch == kWideTail) s.at(x, y) = Cell{U' ', fg, bg};
    }
  }
}

// wcwidth tells the wide characters, as in the program, which takes a UTF-8 locale.
class TerminalOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

struct TerminalCase {
  const char* name;
  int columns, lines;
  bool bce, lateWrap;
};

const TerminalCase kTerminals[] = {
    {"80x25, clears in colour", 80, 25, true, true},
    {"80x25, clears without colour", 80, 25, false, true},
    {"80x25, wraps at once", 80, 25, false, false},
    {"100x30, clears without colour", 100, 30, false, true},
    {"80x24", 80, 24, true, true},
};

TEST_F(TerminalOutputTest, UpdatesShowEachScreenOnTheTerminal) {
  for (const TerminalCase& t : kTerminals) {
    TerminalOutput out(ansiTerminal(t.bce, t.lateWrap));
    out.setSize(t.columns, t.lines);
    Emulator e(t.columns, t.lines, t.bce, t.lateWrap);
    std::mt19937 rng(7);
    Screen s;
    for (int step = 0; step < 200; ++step) {
      scribble(s, rng);
      if (step == 100) out.forget();  // as after a resize: all drawn again
      out.draw(s);
      out.placeCursor(step % 3 ? std::optional<Point>{} : Point{step % 80, step % 20}, s);
      e.feed(out.take());
      expectShows(e, s, t.columns, t.lines, t.name);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(e.cursorShown(), step % 3 == 0) << t.name;
      if (step % 3 == 0) {
        EXPECT_EQ((Point{e.x(), e.y()}), (Point{step % 80, step % 20})) << t.name;
      }
    }
    EXPECT_EQ(e.scrolled(), 0) << t.name;
  }
}

TEST_F(TerminalOutputTest, ChangedWordIsSentAloneWithOneColourSequence) {
  TerminalOutput out(ansiTerminal(true, true));
  Screen s;
  out.draw(s);
  out.take();
  for (int x = 10; x < 13; ++x) s.at(x, 4) = Cell{U"gym"[x - 10], colors::Red, colors::LightGrey};
  out.draw(s);
  EXPECT_EQ(out.take(), "\x1b[5;11H\x1b[31;47mgym");
  // The next word on the row: the colours stay, the cursor moves along the row.
  for (int x = 20; x < 23; ++x) s.at(x, 4) = Cell{U"pay"[x - 20], colors::Red, colors::LightGrey};
  out.draw(s);
  EXPECT_EQ(out.take(), "\x1b[21Gpay");
  // Nothing changed, nothing sent.
  out.draw(s);
  EXPECT_EQ(out.take(), "");
}

// The blanks at the end of a row are cleared (el) where that fills them with the
// background colour (bce) and the row ends where the screen does; else written.
TEST_F(TerminalOutputTest, TheBlanksToTheEndOfARowAreClearedWhereClearingFillsWithTheColour) {
  struct Case {
    const char* what;
    bool bce;
    int columns;
    bool cleared;
  } cases[] = {
      {"bce, 80 columns", true, 80, true},
      {"no bce", false, 80, false},
      {"bce, 100 columns: black beyond the screen", true, 100, false},
  };
  for (const Case& c : cases) {
    TerminalOutput out(ansiTerminal(c.bce, true));
    out.setSize(c.columns, 25);
    Screen s;
    out.draw(s);
    out.take();
    for (int x = 20; x < Screen::kWidth; ++x) s.at(x, 4) = Cell{U' ', colors::Black, colors::LightGrey};
    s.at(20, 4).ch = U'a';
    out.draw(s);
    std::string bytes = out.take();
    EXPECT_EQ(bytes == "\x1b[5;21H\x1b[30;47ma\x1b[K", c.cleared) << c.what << ": " << bytes;
    EXPECT_EQ(bytes.size() < 30, c.cleared) << c.what;
    // Another foreground on the same ground: nothing to send.
    for (int x = 21; x < Screen::kWidth; ++x) s.at(x, 4).fg = colors::Red;
    out.draw(s);
    EXPECT_EQ(out.take(), "") << c.what;
  }
}

// Where the cursor cannot be hidden, it waits in the bottom right corner of the screen.
TEST_F(TerminalOutputTest, ACursorThatCannotBeHiddenIsParkedInTheCorner) {
  for (int columns : {80, 100}) {
    TerminalCapabilities caps = ansiTerminal(true, true);
    caps.hideCursor.clear();
    TerminalOutput out(caps);
    out.setSize(columns, 30);
    Screen s;
    s.at(3, 3).ch = U'x';
    out.draw(s);
    out.placeCursor(std::nullopt, s);
    std::string bytes = out.take();
    EXPECT_TRUE(bytes.ends_with("\x1b[25;80H")) << columns << ": " << bytes;
    out.placeCursor(Point{5, 6}, s);
    EXPECT_EQ(out.take(), "\x1b[7;6H\x1b[?25h");
  }
}

TEST_F(TerminalOutputTest, ShortUnchangedGapIsWrittenThroughRatherThanMovedOver) {
  TerminalOutput out(ansiTerminal(true, true));
  Screen s;
  out.draw(s);
  out.take();
  s.at(10, 2) = Cell{U'a', colors::LightGrey, colors::Black};
  s.at(13, 2) = Cell{U'b', colors::LightGrey, colors::Black};
  out.draw(s);
  // The two blanks between cost two bytes; moving over them five.
  EXPECT_EQ(out.take(), "\x1b[3;11Ha  b");
}

TEST_F(TerminalOutputTest, BlankUnderTheCursorGetsItsOwnColour) {
  TerminalOutput out(ansiTerminal(true, true));
  Screen s;
  s.at(5, 5) = Cell{U'x', colors::Yellow, colors::Blue};
  s.at(6, 5) = Cell{U' ', colors::White, colors::Blue};
  out.draw(s);
  std::string first = out.take();
  // The blank was drawn in the yellow of the x before it...
  EXPECT_NE(first.find("x "), std::string::npos);
  // ... and is drawn again in white once the cursor is on it.
  out.placeCursor(Point{6, 5}, s);
  EXPECT_EQ(out.take(), "\x1b[7G\x1b[97m \x1b[7G\x1b[?25h");
}

TEST_F(TerminalOutputTest, TooSmallMessageThenTheScreenAgain) {
  TerminalOutput out(ansiTerminal(false, true));
  out.setSize(40, 10);
  Emulator small(40, 10, false, true);
  out.message({{2, 4, "DAYLO needs 80x24."}});
  out.placeCursor(Point{1, 1}, Screen{});
  small.feed(out.take());
  EXPECT_FALSE(out.showsScreen());
  EXPECT_FALSE(small.cursorShown());
  std::string row;
  for (int x = 0; x < 40; ++x) row += static_cast<char>(small.at(x, 4).ch);
  EXPECT_EQ(row, "  DAYLO needs 80x24.                    ");
  EXPECT_EQ(small.at(39, 9).bg, 0);

  out.setSize(80, 25);
  Emulator e(80, 25, false, true);
  Screen s;
  s.at(0, 0) = Cell{U'A', colors::White, colors::Red};
  out.draw(s);
  e.feed(out.take());
  expectShows(e, s, 80, 25, "after the message");
}


// The bytes that change one cell of a drawn screen.
std::string bytesFor(TerminalOutput& out, Screen& s, int x, int y, Cell c) {
  s.at(x, y) = c;
  out.draw(s);
  return out.take();
}

// A terminal of a single-byte character set (Latin-1) with a VT100 alternate set.
TerminalCapabilities latin1Terminal(bool alternateSet) {
  TerminalCapabilities c = ansiTerminal(true, true);
  c.utf8 = false;
  for (char32_t cp = 0xA0; cp <= 0xFF; ++cp) c.narrow.emplace(cp, static_cast<char>(cp));
  if (alternateSet) {
    c.acsOn = "\x0e";
    c.acsOff = "\x0f";
    c.acsChars = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  }
  return c;
}

// What goes out for a cell's character in UTF-8: itself where its width is known and
// fits the cell, else '?' (a control, a code point the width table does not know,
// whose width the terminal may see otherwise).
TEST_F(TerminalOutputTest, CharactersTheTerminalIsSent) {
  struct Case {
    char32_t ch;
    std::string sent;
  } cases[] = {
      {U'é', "\xc3\xa9"}, {U'─', "\xe2\x94\x80"}, {U'\u0085', "?"}, {U'\u0378', "?"},
      {U'\U000E0041', "?"}, {U'\u007F', "?"}, {U'日', "?"},  // a wide one without its tail cell
  };
  for (const Case& c : cases) {
    TerminalOutput out(ansiTerminal(true, true));
    Screen s;
    out.draw(s);
    out.take();
    EXPECT_EQ(bytesFor(out, s, 5, 5, Cell{c.ch, colors::Black, colors::LightGrey}),
              "\x1b[6;6H\x1b[30;47m" + c.sent)
        << static_cast<unsigned>(c.ch);
  }
}

// What a terminal shows of the bytes: escape sequences left out, a character sent in
// the alternate set (between SO and SI) marked with '^'.
std::string visible(std::string_view bytes) {
  std::string out;
  bool alternate = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char b = bytes[i];
    if (b == '\x1b') {
      while (i + 1 < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[++i]))) {
      }
    } else if (b == '\x0e' || b == '\x0f') {
      alternate = b == '\x0e';
    } else {
      if (alternate) out += '^';
      out += b;
    }
  }
  return out;
}

TEST_F(TerminalOutputTest, SingleByteSetLineDrawingAndWhatTheSetLacks) {
  const std::u32string row = U"┌─╗ café €5 日本 ▒•═";
  struct Case {
    const char* what;
    bool alternateSet;
    std::string want;  // what the row shows
  } cases[] = {
      {"the alternate set", true, "^l^q^k caf\xe9 ?5 ? ?  ^a^~^q"},
      {"ASCII", false, "+-+ caf\xe9 ?5 ? ?  :o="},
  };
  for (const Case& c : cases) {
    TerminalOutput out(latin1Terminal(c.alternateSet));
    Screen s;
    int x = 0;
    for (char32_t ch : row) {
      s.at(x++, 3) = Cell{ch, colors::Black, colors::LightGrey};
      if (ch == U'日' || ch == U'本') s.at(x++, 3) = Cell{kWideTail, colors::Black, colors::LightGrey};
    }
    out.draw(s);
    std::string bytes = out.take();
    for (unsigned char b : bytes) EXPECT_FALSE((b >= 0x80 && b <= 0x9F) || (b > 0x7F && b != 0xE9)) << c.what;
    std::size_t at = bytes.find("\x1b[4;1H");
    ASSERT_NE(at, std::string::npos) << c.what;
    EXPECT_EQ(visible(bytes.substr(at)).substr(0, c.want.size()), c.want) << c.what;
    // The double lines, which the set has only single, are bold.
    EXPECT_NE(bytes.find("\x1b[1m", at), std::string::npos) << c.what;
    // Before the terminal is given back, the alternate set is left.
    out.release();
    EXPECT_EQ(out.take().substr(0, c.alternateSet ? 1 : 0), c.alternateSet ? "\x0f" : "") << c.what;
  }
}

// Without colour a blank is written only where it looks different from a cleared
// cell: a grey window's blanks are not, the selection's reversed ones are.
TEST_F(TerminalOutputTest, WithoutColourTheBlanksOfAClearedScreenAreNotWritten) {
  TerminalCapabilities caps = ansiTerminal(true, true);
  caps.colors = 0;
  caps.foreground.clear();
  caps.background.clear();
  TerminalOutput out(caps);
  Screen s;
  s.fill(Cell{U' ', colors::Black, colors::LightGrey});
  for (int x = 10; x < 14; ++x) s.at(x, 3) = Cell{U' ', colors::Black, colors::White};
  s.at(11, 3).ch = U'7';
  out.draw(s);
  EXPECT_EQ(out.take(), caps.resetStyle + caps.clear + "\x1b[4;11H\x1b[7m 7  ");
  // A grey blank over a reversed one is written again.
  s.at(13, 3) = Cell{U' ', colors::Black, colors::LightGrey};
  out.draw(s);
  EXPECT_EQ(out.take(), "\x1b[14G\x1b[m ");
}

// Without colour each mark has an attribute of its own; lines and blocks none.
TEST_F(TerminalOutputTest, MarksWithoutColour) {
  TerminalCapabilities caps = ansiTerminal(true, true);
  caps.colors = 0;
  caps.foreground.clear();
  caps.background.clear();
  struct Case {
    const char* what;
    Cell cell;
    std::string style;
  } cases[] = {
      {"an ordinary day", {U'7', colors::Black, colors::LightGrey}, "\x1b[m"},
      {"today", {U'7', colors::LightRed, colors::LightGrey}, "\x1b[m\x1b[1m"},
      {"a holiday", {U'7', colors::LightBlue, colors::LightGrey}, "\x1b[m\x1b[4m"},
      {"a note's day", {U'7', colors::LightCyan, colors::LightGrey}, "\x1b[m\x1b[1m\x1b[4m"},
      {"the selection", {U'7', colors::Black, colors::White}, "\x1b[m\x1b[7m"},
      {"today selected", {U'7', colors::LightRed, colors::White}, "\x1b[m\x1b[1m\x1b[7m"},
      {"a list's highlight", {U'a', colors::LightGrey, colors::Black}, "\x1b[m\x1b[7m"},
      {"the holiday blue frame", {U'─', colors::LightBlue, colors::LightGrey}, "\x1b[m"},
      {"a blank in holiday blue", {U' ', colors::LightBlue, colors::LightGrey}, "\x1b[m"},
  };
  for (const Case& c : cases) {
    TerminalOutput out(caps);
    Screen s;
    s.fill(Cell{U' ', colors::Black, colors::LightGrey});        // a window: plain blanks
    s.at(5, 5) = Cell{U' ', colors::Black, colors::White};       // a reversed blank, replaced
    s.at(0, 6) = Cell{U'x', colors::LightCyan, colors::White};  // the style before: all three
    out.draw(s);
    out.take();
    std::string bytes = bytesFor(out, s, 5, 5, c.cell);
    std::string ch = core::encodeUtf8(c.cell.ch);
    EXPECT_EQ(bytes, "\x1b[6;6H" + c.style + ch) << c.what;
  }
}

// Where reverse video may not go with colours (ncv), a bright background is never
// drawn in reverse: the white selection is bold on grey.
TEST_F(TerminalOutputTest, NoReverseWithColourWhereTheDescriptionForbidsIt) {
  for (bool allowed : {true, false}) {
    TerminalCapabilities caps = ansiTerminal(true, true);
    caps.colors = 8;
    caps.foreground.resize(8);
    caps.background.resize(8);
    caps.reverseWithColour = allowed;
    TerminalOutput out(caps);
    Screen s;
    out.draw(s);
    out.take();
    std::string bytes = bytesFor(out, s, 5, 5, Cell{U'7', colors::Black, colors::White});
    EXPECT_EQ(bytes.find("\x1b[7m") != std::string::npos, allowed) << bytes;
    EXPECT_NE(bytes.find("\x1b[1m"), std::string::npos) << bytes;
  }
}

// A terminal that wraps at once and cannot switch wrapping off: the bottom right
// cell goes in by writing it one cell before and inserting the character of that
// cell in front of it; without a way to insert it is left alone.
TEST_F(TerminalOutputTest, BottomRightCellByInserting) {
  struct Case {
    const char* what;
    std::string insertChar, insertOn, insertOff;
    std::string want;
  } cases[] = {
      {"insert character", "\x1b[1@", "", "", "\x1b[79G\xe2\x95\x9d\x1b[79G\x1b[1@\xe2\x95\x90"},
      {"insert mode", "", "\x1b[4h", "\x1b[4l", "\x1b[79G\xe2\x95\x9d\x1b[79G\x1b[4h\xe2\x95\x90\x1b[4l"},
      {"neither", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TerminalCapabilities caps = ansiTerminal(true, false);
    caps.wrapOff = caps.wrapOn = "";
    caps.insertChar = c.insertChar;
    caps.insertOn = c.insertOn;
    caps.insertOff = c.insertOff;
    TerminalOutput out(caps);
    Screen s;
    s.at(78, 24) = Cell{U'═', colors::LightGrey, colors::Black};
    out.draw(s);
    out.take();
    s.at(79, 24) = Cell{U'╝', colors::LightGrey, colors::Black};
    out.draw(s);
    EXPECT_EQ(out.take(), c.want) << c.what;
  }
}

}  // namespace
}  // namespace daylo::tk
