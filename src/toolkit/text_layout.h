// Text layout for every control, on the characters and glyphs of toolkit/text.h:
// line splitting (CR LF, CR or LF) and word wrap by display width. Offsets are byte
// offsets into the text; nothing here ever cuts a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

namespace daylo::tk {

// --- lines -------------------------------------------------------------------

// Length of the line break at `pos`: 2 for CR LF, 1 for a CR or LF alone, 0 when
// the byte there is no line break (or `pos` is past the end).
std::size_t lineBreakAt(const TextRef& s, std::size_t pos);
inline std::size_t lineBreakAt(std::string_view s, std::size_t pos) { return lineBreakAt(TextRef(s), pos); }

// One line of a text: its bytes are [begin, end); the next line starts at `next`,
// after the line break (`next` == `end` for the last line).
struct LineSpan {
  std::size_t begin = 0, end = 0, next = 0;
  bool operator==(const LineSpan&) const = default;
};

// The line that starts at `from`.
LineSpan lineFrom(std::string_view s, std::size_t from);

// The lines of `s`. A text that ends with a line break has an empty last line; an
// empty text is one empty line.
std::vector<std::string_view> splitLines(std::string_view s);

// --- word wrap -----------------------------------------------------------------

// One row of a wrapped line: bytes [begin, end) show on it; the next row begins at
// `next`, which is `end` or just after the blank at which the line was broken.
struct Row {
  std::size_t begin = 0, end = 0, next = 0;
  bool operator==(const Row&) const = default;
};

// The rows of bytes [begin, end) of `s`, one line without line breaks, wrapped to
// `columns` display columns (at least 1): broken at a blank where possible, inside
// a word only when the word is longer than a row. The blank at a break belongs to
// no row. With `tabStop` > 0 a TAB reaches the next multiple of `tabStop` columns
// and may be broken at like a blank; with 0 it is a glyph of one column. There is
// always at least one row; offsets are into `s`.
std::vector<Row> wrapLine(std::string_view s, std::size_t begin, std::size_t end, int columns,
                          int tabStop = 0);
inline std::vector<Row> wrapLine(std::string_view line, int columns, int tabStop = 0) {
  return wrapLine(line, 0, line.size(), columns, tabStop);
}

// Every line of `text` wrapped to `columns`, the rows as text.
std::vector<std::string> wrapText(std::string_view text, int columns);

// Display columns of `s` on one row, TABs counted as wrapLine counts them.
int rowWidth(std::string_view s, int tabStop = 0);
// The same for bytes [from, to) of `s`, which begin a row.
int rowWidth(const TextRef& s, std::size_t from, std::size_t to, int tabStop = 0);
// The column after bytes [from, to) of `s` that begin at column `col` of their row
// (a TAB reaches the next stop from there).
int columnAfter(const TextRef& s, std::size_t from, std::size_t to, int col, int tabStop);
// From the character that begins at `from`, at column `col` of its row: the last
// character start at or before column `target` and its column (`from` itself when
// it is past `target` already).
struct PlaceInRow {
  std::size_t pos;
  int col;
};
PlaceInRow lastStartAtOrBefore(const TextRef& s, std::size_t from, int col, int target, int tabStop);

// --- a text kept wrapped -------------------------------------------------------

// The rows of a whole text wrapped to a width, with offsets into the text. After an
// edit only the rows it can change are wrapped again: from the first row whose
// wrapping may read the changed bytes to the first row that begins where a row
// began before (the rows after it are the same). The rows are kept in two runs split
// where the last edit was, those after it counted back from the text's end, so that
// an edit moves no row it does not change: typing costs what wrapping the changed
// rows costs, whatever the length of the text.
class WrappedText {
 public:
  struct TextRow {
    std::size_t begin = 0, end = 0, next = 0;  // as Row, into the whole text
    bool lineStart = false;                    // the first row of its line
    bool operator==(const TextRow&) const = default;
  };

  explicit WrappedText(int columns = 80, int tabStop = 0) : columns_(columns), tabStop_(tabStop) {}

  int columns() const { return columns_; }
  int tabStop() const { return tabStop_; }
  // A new width takes effect at the next layout().
  void setWidth(int columns, int tabStop = 0) {
    columns_ = columns;
    tabStop_ = tabStop;
  }

  // Lays out all of `text`.
  void layout(const TextRef& text);
  void layout(std::string_view text) { layout(TextRef(text)); }
  // Bytes [pos, pos + removed) of the text laid out before were replaced by
  // `inserted` bytes; `text` is the text after the edit.
  void edited(const TextRef& text, std::size_t pos, std::size_t removed, std::size_t inserted);
  void edited(std::string_view text, std::size_t pos, std::size_t removed, std::size_t inserted) {
    edited(TextRef(text), pos, removed, inserted);
  }

  int rowCount() const { return static_cast<int>(front_.size() + back_.size()); }
  TextRow row(int i) const;
  std::vector<TextRow> rows() const;
  // The row on which a caret at byte `offset` stands: the last row that begins at
  // or before it (at a wrapped row's `next` that is the row after).
  int rowOf(std::size_t offset) const;

 private:
  // Moves rows between the two runs so that the first holds `count` rows.
  void splitAt(std::size_t count);
  TextRow fromBack(const TextRow& r) const { return {size_ - r.begin, size_ - r.end, size_ - r.next, r.lineStart}; }
  TextRow toBack(const TextRow& r) const { return {size_ - r.begin, size_ - r.end, size_ - r.next, r.lineStart}; }

  int columns_;
  int tabStop_;
  std::size_t size_ = 0;          // of the text laid out
  std::vector<TextRow> front_;    // the first rows, offsets from the text's start
  std::vector<TextRow> back_;     // the others, the last first, offsets back from its end
};

}  // namespace daylo::tk
