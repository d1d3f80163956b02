// Compiled for speed (-O2): every cell of every frame is written out through here.

#include "terminal/terminal_output.h"

#include <algorithm>
#include <utility>

#include "core/utf8.h"
#include "toolkit/text.h"

namespace daylo::tk {

namespace {

// A cell that matches nothing: what the terminal shows there is not known.
constexpr Cell kUnknownCell{static_cast<char32_t>(0x1FFFFF), 0, 0};  // above every Unicode character

// A cell's character as the terminal may be sent it: one column wide (two when `wide`
// is allowed), never a control character, never one whose width the terminal may
// see otherwise (a code point the width table does not know).
char32_t printableChar(char32_t ch, bool wideAllowed) {
  if (ch >= 0x20 && ch < 0x7F) return ch;
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return U'?';
  bool known = true;
  int w = codePointWidth(ch, &known);
  if (known && (w == 1 || (w == 2 && wideAllowed))) return ch;
  return U'?';
}

// The VT100 line-drawing letter (acsc) of a box-drawing, block or arrow glyph, or 0.
// Double and mixed lines are drawn single: the set has no others.
char acsLetter(char32_t ch) {
  static constexpr struct {
    char32_t ch;
    char letter;
  } kGlyphs[] = {
      {U'\u2500', 'q'}, {U'\u2502', 'x'}, {U'\u250C', 'l'}, {U'\u2510', 'k'}, {U'\u2514', 'm'},
      {U'\u2518', 'j'}, {U'\u251C', 't'}, {U'\u2524', 'u'}, {U'\u252C', 'w'}, {U'\u2534', 'v'},
      {U'\u253C', 'n'}, {U'\u2550', 'q'}, {U'\u2551', 'x'}, {U'\u2552', 'l'}, {U'\u2553', 'l'},
      {U'\u2554', 'l'}, {U'\u2555', 'k'}, {U'\u2556', 'k'}, {U'\u2557', 'k'}, {U'\u2558', 'm'},
      {U'\u2559', 'm'}, {U'\u255A', 'm'}, {U'\u255B', 'j'}, {U'\u255C', 'j'}, {U'\u255D', 'j'},
      {U'\u255E', 't'}, {U'\u255F', 't'}, {U'\u2560', 't'}, {U'\u2561', 'u'}, {U'\u2562', 'u'},
      {U'\u2563', 'u'}, {U'\u2564', 'w'}, {U'\u2565', 'w'}, {U'\u2566', 'w'}, {U'\u2567', 'v'},
      {U'\u2568', 'v'}, {U'\u2569', 'v'}, {U'\u256A', 'n'}, {U'\u256B', 'n'}, {U'\u256C', 'n'},
      {U'\u2591', 'h'}, {U'\u2592', 'a'}, {U'\u2593', 'a'}, {U'\u2588', '0'}, {U'\u2191', '-'},
      {U'\u2193', '.'}, {U'\u2192', '+'}, {U'\u2190', ','}, {U'\u25B2', '-'}, {U'\u25BC', '.'},
      {U'\u25BA', '+'}, {U'\u25C4', ','}, {U'\u00B7', '~'}, {U'\u00B0', 'f'}, {U'\u00B1', 'g'},
      {U'\u2022', '~'}, {U'\u2219', '~'}, {U'\u25C6', '`'}, {U'\u2666', '`'}, {U'\u2264', 'y'},
      {U'\u2265', 'z'}, {U'\u03C0', '{'}, {U'\u2260', '|'}, {U'\u00A3', '}'},
  };
  for (const auto& g : kGlyphs)
    if (g.ch == ch) return g.letter;
  return 0;
}

// A line-drawing letter drawn in ASCII, where the terminal has no alternate set.
char asciiOf(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'h':
    case '0':
      return '#';
    case 'a':
      return ':';
    case '-':
      return '^';
    case '.':
      return 'v';
    case '+':
      return '>';
    case ',':
      return '<';
    case '~':
      return 'o';
    case '`':
      return '+';
    case 'y':
      return '<';
    case 'z':
      return '>';
    case '{':
      return '*';
    case '|':
      return '!';
    case '}':
      return 'f';
    case 'f':
      return '\'';
    case 'g':
      return '#';
    default:
      return '+';  // corners, tees and the cross
  }
}

// A glyph that marks stay off: a line, a block or an arrow is no text to underline
// (nor is a blank).
bool isLineDrawing(char32_t ch) { return ch >= 0x2190 && ch <= 0x25FF; }

// The box-drawing glyphs with a double line in them.
bool isDoubleLine(char32_t ch) { return ch >= 0x2550 && ch <= 0x256C; }


// The parameters of a select-graphic-rendition string (CSI params m), or nothing.
std::optional<std::string_view> sgrParameters(std::string_view s) {
  if (s.size() < 4 || !s.starts_with("\x1b[") || s.back() != 'm') return std::nullopt;
  std::string_view p = s.substr(2, s.size() - 3);
  if (!std::all_of(p.begin(), p.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; }))
    return std::nullopt;
  return p;
}

}  // namespace

TerminalOutput::TerminalOutput(TerminalCapabilities caps) : caps_(std::move(caps)) {
  auto colours = static_cast<std::size_t>(caps_.colors);
  if (caps_.foreground.size() < colours || caps_.background.size() < colours) caps_.colors = 0;
  if (!caps_.utf8 && !caps_.acsOn.empty() && !caps_.acsOff.empty()) {
    const std::string& a = caps_.acsChars;
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
      auto letter = static_cast<unsigned char>(a[i]), shown = static_cast<unsigned char>(a[i + 1]);
      // What the alternate set shows must be a byte a terminal of this set takes.
      if (letter < 0x80 && shown >= 0x20 && shown != 0x7F && (shown < 0x80 || shown >= 0xA0))
        acs_[letter] = static_cast<char>(shown);
    }
  }
}

bool TerminalOutput::isWide(char32_t ch) const {
  return caps_.utf8 && ch >= 0x80 && printableChar(ch, true) != U'?' && codePointWidth(ch) == 2;
}

void TerminalOutput::setSize(int columns, int lines) {
  if (columns == columns_ && lines == lines_) return;
  columns_ = columns;
  lines_ = lines;
  forget();
}

void TerminalOutput::forget() {
  shown_.reset();
  styleKnown_ = false;
  acsShown_ = -1;
  cursorX_ = cursorY_ = -1;
  cursorShown_ = -1;
}

std::string TerminalOutput::take() { return std::exchange(out_, {}); }

TerminalOutput::Style TerminalOutput::styleOf(const Cell& c, bool ground) const {
  short fg = kAnsiColor[c.fg & 15], bg = kAnsiColor[c.bg & 15];
  Style s;
  bool fgBright = fg >= 8, bgBright = bg >= 8;
  if (caps_.colors >= 16) {
    s.fg = fg;
    s.bg = bg;
  } else if (caps_.colors == 8) {
    if (bgBright && (c.bg == colors::White || !fgBright) && caps_.reverseWithColour) {
      // A bright background: reverse video with bold, which brightens the swapped colour
      // (keeps white apart from light grey).
      s.modes = kReverse | kBold;
      s.fg = static_cast<short>(bg - 8);
      s.bg = static_cast<short>(fg & 7);
    } else {
      // Where reverse video may not go with colours, a bright background is bold.
      s.modes = fgBright || bgBright ? kBold : 0;
      s.fg = static_cast<short>(fg & 7);
      s.bg = static_cast<short>(bg & 7);
    }
  } else {
    // No colour: each mark an attribute of its own. The windows' grey is plain, the
    // white selection and light text on a dark ground (a list's highlight) reversed;
    // today's light red bold, a holiday's light blue underlined, a note's light cyan
    // both, white text bold.
    bool lightBg = c.bg == colors::LightGrey || c.bg == colors::Cyan || c.bg == colors::LightGreen ||
                   c.bg == colors::LightCyan || c.bg == colors::Yellow;
    bool lightFg = c.fg == colors::LightGrey || c.fg == colors::White || c.fg == colors::Cyan ||
                   c.fg == colors::LightGreen || c.fg == colors::LightCyan || c.fg == colors::Yellow;
    if (c.bg == colors::White || (!lightBg && lightFg)) s.modes |= kReverse;
    if (c.ch != U' ' && !isLineDrawing(c.ch)) {
      if (c.fg == colors::LightRed || c.fg == colors::LightCyan || c.fg == colors::White)
        s.modes |= kBold;
      if (c.fg == colors::LightBlue || c.fg == colors::LightCyan) s.modes |= kUnderline;
    }
  }
  // A terminal that is not UTF-8 has single lines only: a double line (the frame of
  // the focused button, of the year view) is a bold one there.
  if (!caps_.utf8 && isDoubleLine(c.ch)) s.modes |= kBold;
  // What could not be switched off again is never switched on; the ground around the
  // screen and behind the message is the terminal's own.
  if (caps_.resetStyle.empty() || (ground && caps_.colors == 0)) s.modes = 0;
  return s;
}

// Without colour, two cells look alike where their characters and attributes do: a
// blank of a grey window on a cleared screen is nothing to write. In colour, a blank
// shows only its ground: its foreground is whatever the terminal's current one is,
// so that drawing it needs no change of colours.
bool TerminalOutput::looksAlike(const Cell& a, const Cell& b) const {
  if (a.ch != b.ch) return false;
  if (caps_.colors == 0) return a == b || styleOf(a) == styleOf(b);
  return (a.fg == b.fg && a.bg == b.bg) || (a.ch == U' ' && sameGround(a, b));
}

// Whether a blank drawn in the style of `a` shows what one in the style of `b` does:
// the same background, or with 8 colours, where a bright one is reverse video, the
// same colour swapped in.
bool TerminalOutput::sameGround(const Cell& a, const Cell& b) const {
  if (caps_.colors >= 16) return a.bg == b.bg;
  if (caps_.colors == 0) return false;
  Style x = styleOf(a), y = styleOf(b);
  bool reversed = (x.modes & kReverse) != 0;
  if (reversed != ((y.modes & kReverse) != 0)) return false;
  return reversed ? x.fg == y.fg && (x.modes & kBold) == (y.modes & kBold) : x.bg == y.bg;
}

void TerminalOutput::setStyle(const Cell& c, bool ground) {
  Style s = styleOf(c, ground);
  if (styleKnown_ && s == style_) {
    styleCell_ = c;
    return;
  }
  // A mark is switched off by the plain style only; one more is simply added.
  if (!styleKnown_ || (style_.modes & ~s.modes) != 0) {
    resetStyle();
    style_ = Style{};
  }
  unsigned char added = static_cast<unsigned char>(s.modes & ~style_.modes);
  if (added & kBold) out_ += caps_.bold;
  if (added & kReverse) out_ += caps_.reverse;
  if (added & kUnderline) out_ += caps_.underline;
  std::string_view fg, bg;
  if (s.fg >= 0 && s.fg != style_.fg) fg = caps_.foreground[static_cast<std::size_t>(s.fg)];
  if (s.bg >= 0 && s.bg != style_.bg) bg = caps_.background[static_cast<std::size_t>(s.bg)];
  auto fgParams = sgrParameters(fg), bgParams = sgrParameters(bg);
  if (fgParams && bgParams) {
    // Both in one sequence: ESC [ 90 ; 47 m rather than ESC [ 90 m ESC [ 47 m.
    out_ += "\x1b[";
    out_ += *fgParams;
    out_ += ';';
    out_ += *bgParams;
    out_ += 'm';
  } else {
    out_ += fg;
    out_ += bg;
  }
  style_ = s;
  styleKnown_ = true;
  styleCell_ = c;
}

// Writing the terminal's bottom right cell scrolls it, where the cursor wraps at once.
bool TerminalOutput::lastCell(int x, int y, int width) const {
  return caps_.autoMargin && !caps_.lateWrap && y == lines_ - 1 && x + width >= columns_;
}

void TerminalOutput::moveTo(int x, int y) {
  if (cursorX_ == x && cursorY_ == y) return;
  if (!caps_.moveInStyle && styleKnown_ && style_.modes != 0) {
    resetStyle();
    styleKnown_ = false;
  }
  if (cursorY_ == y && cursorX_ >= 0 && caps_.moveToColumn)
    out_ += caps_.moveToColumn(x);
  else
    out_ += caps_.moveTo(y, x);
  cursorX_ = x;
  cursorY_ = y;
}

// To (x, y), where a changed cell is written next. A short gap on the same row is
// written again, where its cells look the same in the current colours, when that
// takes fewer bytes than moving over it.
void TerminalOutput::moveBefore(int x, int y) {
  if (cursorX_ == x && cursorY_ == y) return;
  const int from = cursorX_;
  const bool sameRow = cursorY_ == y && from >= 0 && from < x;
  const std::size_t before = out_.size();
  moveTo(x, y);
  if (!sameRow || !styleKnown_ || !shown_ || (!caps_.utf8 && acsShown_ != 0)) return;
  if (static_cast<std::size_t>(x - from) > out_.size() - before) return;  // moving is shorter
  for (int i = from; i < x; ++i) {
    const Cell& c = shown_->at(i, y);
    bool same = c.ch >= 0x20 && c.ch < 0x7F && !lastCell(i, y, 1) &&
                (styleOf(c) == style_ || (c.ch == U' ' && sameGround(c, styleCell_)));
    if (!same) return;
  }
  out_.resize(before);
  for (int i = from; i < x; ++i) {
    Cell& c = shown_->at(i, y);
    if (c.ch == U' ' && styleOf(c) != style_) {
      c.fg = styleCell_.fg;
      c.bg = styleCell_.bg;
    }
    out_ += static_cast<char>(c.ch);
  }
}

void TerminalOutput::put(int x, int y, const Cell& c, const Cell* tail, bool ownColour) {
  const bool wide = tail != nullptr;
  Cell sent = c;
  if (!ownColour && c.ch == U' ' && styleKnown_ && sameGround(c, styleCell_)) {
    sent.fg = styleCell_.fg;
    sent.bg = styleCell_.bg;
  }
  int width = wide ? 2 : 1;
  bool guard = lastCell(x, y, width);
  setStyle(sent);
  if (guard) out_ += caps_.wrapOff;
  putChar(c.ch == kWideTail ? U' ' : printableChar(c.ch, wide));
  if (guard) out_ += caps_.wrapOn;
  shown_->at(x, y) = sent;
  if (wide) shown_->at(x + 1, y) = *tail;
  cursorX_ += width;
  // At the last column the cursor waits to wrap, or wrapped: its place is not known.
  if (cursorX_ >= columns_ || guard) cursorX_ = cursorY_ = -1;
}

// sgr0, which may or may not leave the alternate character set.
void TerminalOutput::resetStyle() {
  out_ += caps_.resetStyle;
  if (caps_.utf8 || acsShown_ == 0) return;
  bool leaves = !caps_.acsOff.empty() && caps_.resetStyle.find(caps_.acsOff) != std::string::npos;
  acsShown_ = leaves ? 0 : -1;
}

// Out of the alternate character set, where it may be on.
void TerminalOutput::plainCharset() {
  if (caps_.utf8 || acsShown_ == 0) return;
  out_ += caps_.acsOff;
  acsShown_ = 0;
}

// A printable character in the terminal's set.
void TerminalOutput::putChar(char32_t ch) {
  if (caps_.utf8 || ch < 0x80) {
    plainCharset();
    if (ch < 0x80)
      out_ += static_cast<char>(ch);
    else
      out_ += core::encodeUtf8(ch);
    return;
  }
  if (auto it = caps_.narrow.find(ch); it != caps_.narrow.end()) {
    plainCharset();
    out_ += it->second;
    return;
  }
  char letter = acsLetter(ch);
  char shown = letter ? acs_[static_cast<unsigned char>(letter)] : 0;
  if (shown == 0 && letter == 'h') shown = acs_['a'];  // the light shade as the checkerboard
  if (shown != 0) {
    if (acsShown_ != 1) out_ += caps_.acsOn;
    acsShown_ = 1;
    out_ += shown;
    return;
  }
  plainCharset();
  out_ += letter == 'q' && isDoubleLine(ch) ? '=' : letter ? asciiOf(letter) : '?';
}

// The bottom right cell of a terminal that scrolls as soon as it is written, the
// way such a terminal allows: its character is written one cell before, and the
// character of that cell inserted in front of it, which pushes it into the corner.
// Without a way to insert, the cell is left as it is.
void TerminalOutput::putByInserting(int x, int y, const Cell& c, const Cell& before) {
  bool canInsert = !caps_.insertChar.empty() || (!caps_.insertOn.empty() && !caps_.insertOff.empty());
  if (!canInsert || x < 1 || before.ch == kWideTail || isWide(before.ch)) return;
  setStyle(c);
  moveTo(x - 1, y);
  putChar(printableChar(c.ch, false));
  cursorX_ = x;
  moveTo(x - 1, y);
  setStyle(before);
  if (!caps_.insertChar.empty()) {
    out_ += caps_.insertChar;
    putChar(printableChar(before.ch, false));
  } else {
    out_ += caps_.insertOn;
    putChar(printableChar(before.ch, false));
    out_ += caps_.insertOff;
  }
  shown_->at(x - 1, y) = before;
  shown_->at(x, y) = c;
  cursorX_ = cursorY_ = -1;
}

void TerminalOutput::blanks(int x, int y, int count) {
  setStyle(Cell{}, true);
  plainCharset();
  moveTo(x, y);
  for (int i = x; i < x + count; ++i) {
    if (lastCell(i, y, 1) && (caps_.wrapOff.empty() || caps_.wrapOn.empty())) break;
    bool guard = lastCell(i, y, 1);
    if (guard) out_ += caps_.wrapOff;
    out_ += ' ';
    if (guard) out_ += caps_.wrapOn;
  }
  cursorX_ = x + count < columns_ ? x + count : -1;
  if (cursorX_ < 0) cursorY_ = -1;
}

// Cleared in black. Where clearing does not fill with the background colour, the
// screen's cells are unknown (all drawn next) and the rest of the terminal is filled.
void TerminalOutput::clearScreen() {
  styleKnown_ = false;
  setStyle(Cell{}, true);
  out_ += caps_.clear;
  bool cleared = !caps_.clear.empty();
  cursorX_ = cursorY_ = cleared ? 0 : -1;
  shown_.emplace();
  // Without colour a cleared cell is a plain blank: black on black.
  if (cleared && caps_.colors == 0) shown_->fill(Cell{U' ', colors::Black, colors::Black});
  if (cleared && (caps_.backColorErase || caps_.colors == 0)) return;
  shown_->fill(kUnknownCell);
  int rows = std::min(lines_, Screen::kHeight);
  for (int y = 0; y < lines_; ++y) {
    if (y >= rows) blanks(0, y, columns_);
    else if (columns_ > Screen::kWidth) blanks(Screen::kWidth, y, columns_ - Screen::kWidth);
  }
}

// The blanks from (x, y) to the end of the row cleared in one go (el), where they all
// show one ground that clearing gives, and that is shorter than writing those that
// changed. Whether it was done.
bool TerminalOutput::clearRest(const Screen& s, int x, int y) {
  if (caps_.clearToEnd.empty() || columns_ > Screen::kWidth) return false;
  if (caps_.colors > 0 && !caps_.backColorErase) return false;
  Cell ground = s.at(x, y);
  if (ground.ch != U' ') return false;
  // The current colours, where they show the same ground: no change of colours.
  if (styleKnown_ && caps_.colors > 0 && sameGround(ground, styleCell_)) ground = Cell{U' ', styleCell_.fg, styleCell_.bg};
  // Without colour, clearing leaves plain blanks only.
  if (caps_.colors == 0 && styleOf(ground).modes != 0) return false;
  std::size_t changed = 0;
  for (int i = x; i < Screen::kWidth; ++i) {
    const Cell& c = s.at(i, y);
    if (c.ch != U' ' || !looksAlike(c, ground)) return false;
    if (!looksAlike(shown_->at(i, y), c)) ++changed;
  }
  if (changed <= caps_.clearToEnd.size() + 2) return false;
  moveBefore(x, y);
  setStyle(ground);
  out_ += caps_.clearToEnd;
  for (int i = x; i < Screen::kWidth; ++i) shown_->at(i, y) = ground;
  return true;
}

void TerminalOutput::draw(const Screen& s) {
  if (!shown_) clearScreen();
  const bool lastWritable = !caps_.wrapOff.empty() && !caps_.wrapOn.empty();
  int rows = std::min(lines_, Screen::kHeight);
  for (int y = 0; y < rows; ++y) {
    // Where the row's blanks to its end begin.
    int rest = Screen::kWidth;
    while (rest > 0 && s.at(rest - 1, y).ch == U' ' && looksAlike(s.at(rest - 1, y), s.at(Screen::kWidth - 1, y)))
      --rest;
    for (int x = 0; x < Screen::kWidth; ++x) {
      if (x == rest && clearRest(s, x, y)) break;
      const Cell& c = s.at(x, y);
      bool wide = x + 1 < Screen::kWidth && c.ch != kWideTail && s.at(x + 1, y).ch == kWideTail &&
                  isWide(c.ch);
      bool changed = !looksAlike(shown_->at(x, y), c) ||
                     (wide && shown_->at(x + 1, y) != s.at(x + 1, y));
      if (changed && (lastWritable || !lastCell(x, y, wide ? 2 : 1))) {
        moveBefore(x, y);
        put(x, y, c, wide ? &s.at(x + 1, y) : nullptr, false);
      } else if (changed && !wide) {
        putByInserting(x, y, c, s.at(x - 1, y));
      }
      if (wide) ++x;  // the tail cell is covered by its character
    }
  }
}

void TerminalOutput::message(const std::vector<TextLine>& lines) {
  clearScreen();
  if (lines.empty()) return;  // a blank screen, known to be one
  shown_.reset();
  if (caps_.clear.empty() || (!caps_.backColorErase && caps_.colors > 0))
    for (int y = 0; y < std::min(lines_, Screen::kHeight); ++y)
      blanks(0, y, std::min(columns_, Screen::kWidth));  // the rest is filled already
  plainCharset();
  for (const TextLine& l : lines) {
    if (l.y < 0 || l.y >= lines_ || l.x < 0 || l.x >= columns_) continue;
    moveTo(l.x, l.y);
    std::string_view t = l.text.substr(0, static_cast<std::size_t>(columns_ - l.x));
    for (char ch : t) out_ += static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F ? ch : '?';
    cursorX_ += static_cast<int>(t.size());
    if (cursorX_ >= columns_) cursorX_ = cursorY_ = -1;
  }
}

void TerminalOutput::placeCursor(std::optional<Point> p, const Screen& meant) {
  bool visible = p && shown_ && p->x >= 0 && p->y >= 0 && p->x < Screen::kWidth &&
                 p->y < std::min(lines_, Screen::kHeight);
  if (visible) {
    // A terminal may draw the cursor in the colour of the character under it: a
    // blank there gets its own foreground back.
    const Cell& there = shown_->at(p->x, p->y);
    const Cell& want = meant.at(p->x, p->y);
    if (there.fg != want.fg && looksAlike(there, want) && !lastCell(p->x, p->y, 1)) {
      moveTo(p->x, p->y);
      put(p->x, p->y, want, nullptr, true);
    }
    moveTo(p->x, p->y);
  }
  // A cursor that cannot be hidden waits in the bottom right corner, out of the way.
  if (!visible && caps_.hideCursor.empty() && shown_)
    moveTo(std::min(columns_, Screen::kWidth) - 1, std::min(lines_, Screen::kHeight) - 1);
  int state = visible ? 1 : 0;
  if (state != cursorShown_) {
    out_ += visible ? caps_.showCursor : caps_.hideCursor;
    cursorShown_ = state;
  }
}

void TerminalOutput::release() {
  plainCharset();
  resetStyle();
  out_ += caps_.showCursor;
  styleKnown_ = false;
  cursorShown_ = -1;
}

}  // namespace daylo::tk
