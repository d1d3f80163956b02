#include "toolkit/text_layout.h"

#include <algorithm>

#include "toolkit/text.h"

namespace daylo::tk {

// --- lines -------------------------------------------------------------------

std::size_t lineBreakAt(const TextRef& s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  if (s[pos] == '\n') return 1;
  if (s[pos] != '\r') return 0;
  return pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
}

LineSpan lineFrom(std::string_view s, std::size_t from) {
  std::size_t end = s.find_first_of("\r\n", from);
  if (end == std::string_view::npos) return {from, s.size(), s.size()};
  return {from, end, end + lineBreakAt(s, end)};
}

std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (true) {
    LineSpan l = lineFrom(s, at);
    lines.push_back(s.substr(l.begin, l.end - l.begin));
    if (l.next == l.end) break;
    at = l.next;
  }
  return lines;
}

// --- word wrap -----------------------------------------------------------------

namespace {

bool isTab(char ch, int tabStop) { return ch == '\t' && tabStop > 0; }
bool isBreak(char ch) { return ch == '\r' || ch == '\n'; }

// The character at `i` of `s` (before `limit`) and the columns its glyphs take.
struct Char {
  std::size_t bytes;
  int width;
};

Char characterAt(const TextRef& s, std::size_t i, std::size_t limit) {
  if (static_cast<unsigned char>(s[i]) - 0x20u < 0x5Fu) return {1, 1};  // printable ASCII
  std::string_view b = s.bytes(i, std::min<std::size_t>(4, limit - i));
  Glyph g = decodeGlyph(b);
  std::size_t n = characterLength(b);
  if (g.bytes == n) return {n, g.width};
  return {n, displayWidth(b.substr(0, n))};
}

// Columns the character `c`, whose first byte is `first`, takes at column `col`.
int advance(char first, const Char& c, int col, int tabStop) {
  return isTab(first, tabStop) ? tabStop - col % tabStop : c.width;
}

int columnsOf(const TextRef& s, std::size_t from, std::size_t to, int tabStop, int col = 0) {
  while (from < to) {
    Char c = characterAt(s, from, to);
    col += advance(s[from], c, col, tabStop);
    from += c.bytes;
  }
  return col;
}

// The row that begins at `rowStart`, in a line that ends at `limit` or at the first
// line break: broken at a blank where possible, inside a word only when the word is
// longer than a row. A row ends at its line's end when end == next and end is
// `limit` or a line break.
Row rowFrom(const TextRef& s, std::size_t rowStart, std::size_t limit, int columns, int tabStop) {
  if (columns < 1) columns = 1;
  std::size_t blank = std::string_view::npos;  // the last blank of the row after its first byte
  int col = 0;
  std::size_t i = rowStart;
  while (i < limit) {
    char first = s[i];
    if (isBreak(first)) break;
    Char c = characterAt(s, i, limit);
    int w = advance(first, c, col, tabStop);
    bool isBlank = first == ' ' || isTab(first, tabStop);
    // A character wider than a whole row stands alone on its row.
    if (col + w > columns && i > rowStart) {
      if (isBlank) return {rowStart, i, i + 1};  // the blank that does not fit is the break
      if (blank != std::string_view::npos) return {rowStart, blank, blank + 1};  // the word moves down
      return {rowStart, i, i};  // a word longer than the row: broken inside
    }
    if (isBlank && i > rowStart) blank = i;
    col += w;
    i += c.bytes;
  }
  return {rowStart, i, i};
}

bool endsLine(const TextRef& s, const Row& r, std::size_t limit) {
  return r.next == r.end && (r.end >= limit || isBreak(s[r.end]));
}

// Calls emit(begin, end, next) for each row of the line [begin, end) of `s`.
template <class Emit>
void wrapRows(const TextRef& s, std::size_t begin, std::size_t end, int columns, int tabStop,
              Emit&& emit) {
  for (std::size_t at = begin;;) {
    Row r = rowFrom(s, at, end, columns, tabStop);
    emit(r.begin, r.end, r.next);
    if (endsLine(s, r, end)) break;
    at = r.next;
  }
}

// A row of a whole text: its line break goes with its line's last row.
struct TextRowFrom {
  WrappedText::TextRow row;
  bool endsLine;  // the next row starts a line
  bool endsText;  // there is no next row
};

TextRowFrom textRowFrom(const TextRef& s, std::size_t at, bool lineStart, int columns, int tabStop) {
  Row r = rowFrom(s, at, s.size(), columns, tabStop);
  bool last = endsLine(s, r, s.size());
  std::size_t next = last ? r.end + lineBreakAt(s, r.end) : r.next;
  return {{r.begin, r.end, next, lineStart}, last, last && next == r.end};
}

}  // namespace

std::vector<Row> wrapLine(std::string_view s, std::size_t begin, std::size_t end, int columns,
                          int tabStop) {
  std::vector<Row> rows;
  wrapRows(TextRef(s), begin, end, columns, tabStop,
           [&](std::size_t b, std::size_t e, std::size_t n) { rows.push_back({b, e, n}); });
  return rows;
}

std::vector<std::string> wrapText(std::string_view text, int columns) {
  std::vector<std::string> out;
  std::size_t at = 0;
  TextRef ref(text);
  while (true) {
    LineSpan l = lineFrom(text, at);
    wrapRows(ref, l.begin, l.end, columns, 0, [&](std::size_t b, std::size_t e, std::size_t) {
      out.emplace_back(text.substr(b, e - b));
    });
    if (l.next == l.end) break;
    at = l.next;
  }
  return out;
}

int rowWidth(std::string_view s, int tabStop) { return columnsOf(TextRef(s), 0, s.size(), tabStop); }

int rowWidth(const TextRef& s, std::size_t from, std::size_t to, int tabStop) {
  return columnsOf(s, from, to, tabStop);
}

int columnAfter(const TextRef& s, std::size_t from, std::size_t to, int col, int tabStop) {
  return columnsOf(s, from, to, tabStop, col);
}

PlaceInRow lastStartAtOrBefore(const TextRef& s, std::size_t from, int col, int target, int tabStop) {
  while (from < s.size()) {
    Char c = characterAt(s, from, s.size());
    int next = col + advance(s[from], c, col, tabStop);
    if (next > target) break;
    col = next;
    from += c.bytes;
  }
  return {from, col};
}

// --- a text kept wrapped -------------------------------------------------------

WrappedText::TextRow WrappedText::row(int i) const {
  auto k = static_cast<std::size_t>(i);
  if (k < front_.size()) return front_[k];
  return fromBack(back_[back_.size() - 1 - (k - front_.size())]);
}

std::vector<WrappedText::TextRow> WrappedText::rows() const {
  std::vector<TextRow> out(front_);
  for (auto it = back_.rbegin(); it != back_.rend(); ++it) out.push_back(fromBack(*it));
  return out;
}

int WrappedText::rowOf(std::size_t offset) const {
  // The rows begin at increasing offsets: the last one at or before `offset`.
  int lo = 0, hi = rowCount();  // the answer is in [lo, hi)
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (row(mid).begin <= offset) lo = mid;
    else hi = mid;
  }
  return lo;
}

void WrappedText::splitAt(std::size_t count) {
  while (front_.size() > count) {
    back_.push_back(toBack(front_.back()));
    front_.pop_back();
  }
  while (front_.size() < count && !back_.empty()) {
    front_.push_back(fromBack(back_.back()));
    back_.pop_back();
  }
}

void WrappedText::layout(const TextRef& text) {
  front_.clear();
  back_.clear();
  size_ = text.size();
  for (TextRowFrom r{{0, 0, 0, true}, true, false}; !r.endsText;) {
    r = textRowFrom(text, r.row.next, r.endsLine, columns_, tabStop_);
    front_.push_back(r.row);
  }
}

void WrappedText::edited(const TextRef& text, std::size_t pos, std::size_t removed,
                         std::size_t inserted) {
  const std::size_t oldSize = size_;
  if (rowCount() == 0 || pos > oldSize || removed > oldSize - pos ||
      text.size() != oldSize - removed + inserted) {
    layout(text);  // not an edit of the text laid out: start again
    return;
  }
  // The first row to wrap again. The row that holds the edit, or the line break just
  // before it when that is a CR (an inserted LF joins it, a removed one leaves it
  // alone). Before it, every row whose wrapping may read a byte the edit changed: one
  // that begins within a character's length of the edit (the bytes there may join
  // into another character), or whose columns up to there fit a row.
  std::size_t edge = pos >= 4 ? pos - 4 : 0;
  int first = rowOf(pos > 0 && text[pos - 1] == '\r' ? pos - 1 : pos);
  while (first > 0 && !row(first).lineStart) {
    std::size_t b = row(first - 1).begin;
    if (row(first).begin > edge || columnsOf(text, b, std::max(b, edge), tabStop_) <= columns_) --first;
    else break;
  }
  splitAt(static_cast<std::size_t>(first));
  const TextRow start = fromBack(back_.back());
  back_.pop_back();

  // Wrap from there until a row begins, after the edit, where an old row began in the
  // same place of its line: from there on the rows are the old ones.
  const std::size_t changedEnd = pos + inserted;  // in the new text
  const std::size_t oldChangedEnd = pos + removed;
  size_ = text.size();
  for (TextRowFrom r{{0, 0, start.begin, false}, start.lineStart, false}; !r.endsText;) {
    std::size_t at = r.row.next;
    if (at >= changedEnd) {
      // The old rows that begin before `at` are gone; an old row's offset back from
      // the end is the same in the new text when it lies after the edit.
      while (!back_.empty() && (oldSize - back_.back().begin < oldChangedEnd || size_ - back_.back().begin < at))
        back_.pop_back();
      if (!back_.empty() && size_ - back_.back().begin == at && back_.back().lineStart == r.endsLine) return;
    }
    r = textRowFrom(text, at, r.endsLine, columns_, tabStop_);
    front_.push_back(r.row);
  }
  back_.clear();
}

}  // namespace daylo::tk
