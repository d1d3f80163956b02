// The bytes that make a terminal show a Screen: what the terminal shows is kept, and
// an update sends only the cells that look different, in runs, with the fewest
// changes of colour. Knows nothing of terminfo: the terminal's capabilities come in
// as strings (from its terminfo description), so tests can give their own.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/cell.h"
#include "toolkit/screen.h"

namespace daylo::tk {

// The PC palette on the ANSI colours: PC 1 blue is ANSI 4, PC 4 red is ANSI 1, ...
inline constexpr short kAnsiColor[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct TerminalCapabilities {
  // Parameterless strings, padding removed; empty where the terminal has none.
  std::string clear;         // clears the whole screen, cursor to the top left
  std::string clearToEnd;    // el: clears from the cursor to the end of its line
  std::string resetStyle;    // sgr0
  std::string bold, reverse, underline;
  std::string hideCursor, showCursor;
  std::string wrapOff, wrapOn;  // rmam, smam
  // Insert mode (smir, rmir) and inserting one blank (ich1): ways to write the bottom
  // right cell of a terminal that wraps, or scrolls, as soon as it is written.
  std::string insertOn, insertOff, insertChar;
  // The colour strings by ANSI number (setaf, setab): 8 or 16 of each, or none.
  std::vector<std::string> foreground, background;
  // Cursor motion: to row `y`, column `x`; to column `x` of the current row
  // (empty function: the terminal has no such motion).
  std::function<std::string(int y, int x)> moveTo;
  std::function<std::string(int x)> moveToColumn;
  int colors = 0;                 // 0 (none), 8 or 16
  // Reverse video may go with colours (ncv does not forbid it).
  bool reverseWithColour = true;

  // The terminal's character set. UTF-8, or a set of single bytes: then `narrow`
  // holds its characters above 0x7E with their bytes (never one of 0x80-0x9F), line
  // drawing goes through the alternate character set where the terminal has one
  // (smacs/rmacs, and acsc: pairs of a VT100 line-drawing letter and the byte this
  // terminal shows it for), else in ASCII, and everything else is '?'.
  bool utf8 = true;
  std::map<char32_t, char> narrow;
  std::string acsOn, acsOff;
  std::string acsChars;
  bool backColorErase = false;    // bce: clearing fills with the current background
  bool moveInStyle = true;        // msgr: moving the cursor keeps bold and reverse safe
  bool autoMargin = true;         // am: writing the last column wraps
  bool lateWrap = true;           // xenl: ... only at the next character
};

class TerminalOutput {
 public:
  explicit TerminalOutput(TerminalCapabilities caps);

  // The terminal's size; forgets what it shows when it changes.
  void setSize(int columns, int lines);
  // What the terminal shows, its colours and its cursor are unknown from now on
  // (another program had it, it was resized, a redraw was asked for).
  void forget();

  // Adds what makes the terminal show `s` at its top left, black around it: the
  // whole screen when what it shows is unknown, else the cells that differ.
  void draw(const Screen& s);
  // Adds a cleared terminal with `lines` of text, each at (left, row): for the
  // message shown while the terminal is too small. What it shows is unknown then.
  struct TextLine {
    int x = 0, y = 0;
    std::string_view text;  // printable ASCII
  };
  void message(const std::vector<TextLine>& lines);
  // Adds the cursor shown at `p` of the last drawn screen `meant`, or hidden.
  void placeCursor(std::optional<Point> p, const Screen& meant);
  // Adds the terminal's plain style and a visible cursor: before another program
  // gets it.
  void release();

  // Whether a screen is shown (not the message, not unknown).
  bool showsScreen() const { return shown_.has_value(); }
  // The bytes added so far, emptied.
  std::string take();

 private:
  struct Style {
    short fg = -1, bg = -1;  // ANSI colour numbers; -1: the terminal's own
    unsigned char modes = 0;  // kBold | kReverse | kUnderline
    bool operator==(const Style&) const = default;
  };
  static constexpr unsigned char kBold = 1, kReverse = 2, kUnderline = 4;

  Style styleOf(const Cell& c, bool ground = false) const;
  bool isWide(char32_t ch) const;
  bool looksAlike(const Cell& a, const Cell& b) const;
  bool sameGround(const Cell& a, const Cell& b) const;
  void setStyle(const Cell& c, bool ground = false);
  void clearScreen();
  void moveTo(int x, int y);
  void moveBefore(int x, int y);
  void put(int x, int y, const Cell& c, const Cell* tail, bool ownColour);
  void blanks(int x, int y, int count);
  bool clearRest(const Screen& s, int x, int y);
  void putByInserting(int x, int y, const Cell& c, const Cell& before);
  void plainCharset();
  void resetStyle();
  void putChar(char32_t ch);
  bool lastCell(int x, int y, int width) const;

  TerminalCapabilities caps_;
  std::string out_;
  int columns_ = Screen::kWidth, lines_ = Screen::kHeight;
  std::optional<Screen> shown_;  // what the terminal shows of the screen, when known
  bool styleKnown_ = false;
  Style style_;                  // the terminal's current style, when known
  Cell styleCell_;               // a cell drawn in it
  int cursorX_ = -1, cursorY_ = -1;  // -1: unknown
  int cursorShown_ = -1;         // 0 hidden, 1 shown, -1 unknown
  int acsShown_ = 0;             // the alternate character set: 1 on, 0 off, -1 unknown
  std::array<char, 128> acs_{};  // a line-drawing letter's byte in it; 0 where none
};

}  // namespace daylo::tk
