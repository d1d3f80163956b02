#include "toolkit/text_layout.h"

#include <algorithm>

#include "toolkit/text.h"

namespace daylo::tk {

// --- characters ----------------------------------------------------------------

std::size_t characterLength(std::string_view s) {
  if (s.empty()) return 1;
  char32_t cp = 0;
  int n = decodeUtf8(s, cp);
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

// A valid sequence cannot begin with a continuation byte, so one that ends at `p`
// is the character there; no other character can straddle its first byte.
std::size_t characterBefore(std::string_view s, std::size_t p) {
  if (p == 0) return 0;
  p = std::min(p, s.size());
  for (std::size_t k = 2; k <= 4 && k <= p; ++k)
    if (characterLength(s.substr(p - k, k)) == k) return p - k;
  return p - 1;
}

std::size_t characterStart(std::string_view s, std::size_t p) {
  p = std::min(p, s.size());
  for (std::size_t k = 1; k <= 3 && k <= p; ++k)
    if (characterLength(s.substr(p - k, 4)) > k) return p - k;
  return p;
}

// --- lines -------------------------------------------------------------------

std::size_t lineBreakAt(std::string_view s, std::size_t pos) {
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

// The character at the start of `s` (not empty) and the columns its glyphs take.
struct Char {
  std::size_t bytes;
  int width;
};

Char characterAt(std::string_view s) {
  if (static_cast<unsigned char>(s[0]) - 0x20u < 0x5Fu) return {1, 1};  // printable ASCII
  Glyph g = decodeGlyph(s);
  std::size_t n = characterLength(s);
  if (g.bytes == n) return {n, g.width};
  return {n, displayWidth(s.substr(0, n))};
}

// Columns the character `c`, whose first byte is `first`, takes at column `col`.
int advance(char first, const Char& c, int col, int tabStop) {
  return isTab(first, tabStop) ? tabStop - col % tabStop : c.width;
}

int columnsOf(std::string_view s, std::size_t from, std::size_t to, int tabStop) {
  int col = 0;
  while (from < to) {
    Char c = characterAt(s.substr(from, to - from));
    col += advance(s[from], c, col, tabStop);
    from += c.bytes;
  }
  return col;
}

// Calls emit(begin, end, next) for each row of the line [begin, end) of `s`.
template <class Emit>
void wrapRows(std::string_view s, std::size_t begin, std::size_t end, int columns, int tabStop,
              Emit&& emit) {
  if (columns < 1) columns = 1;
  std::size_t rowStart = begin;
  std::size_t blank = std::string_view::npos;  // the last blank of the row after its first byte
  int col = 0;
  std::size_t i = begin;
  while (i < end) {
    char first = s[i];
    Char g = characterAt(s.substr(i, end - i));
    int w = advance(first, g, col, tabStop);
    bool isBlank = first == ' ' || isTab(first, tabStop);
    // A character wider than a whole row stands alone on its row.
    if (col + w > columns && i > rowStart) {
      if (isBlank) {  // the blank that does not fit is the break
        emit(rowStart, i, i + 1);
        rowStart = i + 1;
        i = rowStart;
        col = 0;
        blank = std::string_view::npos;
        continue;
      }
      if (blank != std::string_view::npos) {  // break at the last blank; the word moves down
        emit(rowStart, blank, blank + 1);
        rowStart = blank + 1;
        blank = std::string_view::npos;
        col = columnsOf(s, rowStart, i, tabStop);
        continue;  // the character at i again, on the new row
      }
      emit(rowStart, i, i);  // a word longer than the row: broken inside
      rowStart = i;
      col = 0;
      continue;
    }
    if (isBlank && i > rowStart) blank = i;
    col += w;
    i += g.bytes;
  }
  emit(rowStart, end, end);
}

}  // namespace

std::vector<Row> wrapLine(std::string_view s, std::size_t begin, std::size_t end, int columns,
                          int tabStop) {
  std::vector<Row> rows;
  wrapRows(s, begin, end, columns, tabStop,
           [&](std::size_t b, std::size_t e, std::size_t n) { rows.push_back({b, e, n}); });
  return rows;
}

std::vector<std::string> wrapText(std::string_view text, int columns) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    LineSpan l = lineFrom(text, at);
    wrapRows(text, l.begin, l.end, columns, 0, [&](std::size_t b, std::size_t e, std::size_t) {
      out.emplace_back(text.substr(b, e - b));
    });
    if (l.next == l.end) break;
    at = l.next;
  }
  return out;
}

int rowWidth(std::string_view s, int tabStop) { return columnsOf(s, 0, s.size(), tabStop); }

// --- a text kept wrapped -------------------------------------------------------

void WrappedText::layoutRange(std::string_view text, std::size_t from, std::size_t to, bool toEnd,
                              std::vector<TextRow>& out) const {
  std::size_t at = from;
  while (true) {
    LineSpan l = lineFrom(text, at);
    bool first = true;
    wrapRows(text, l.begin, l.end, columns_, tabStop_,
             [&](std::size_t b, std::size_t e, std::size_t n) {
               out.push_back({b, e, n, first});
               first = false;
             });
    // The line break belongs to the line's last row.
    out.back().next = l.next;
    at = l.next;
    if (toEnd ? l.next == l.end : at >= to) break;
  }
}

void WrappedText::layout(std::string_view text) {
  rows_.clear();
  layoutRange(text, 0, text.size(), true, rows_);
  size_ = text.size();
}

int WrappedText::rowOf(std::size_t offset) const {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), offset,
                             [](std::size_t o, const TextRow& r) { return o < r.begin; });
  return it == rows_.begin() ? 0 : static_cast<int>(it - rows_.begin()) - 1;
}

void WrappedText::edited(std::string_view text, std::size_t pos, std::size_t removed,
                         std::size_t inserted) {
  std::size_t oldSize = size_;
  if (rows_.empty() || pos > oldSize || removed > oldSize - pos ||
      text.size() != oldSize - removed + inserted) {
    layout(text);  // not an edit of the text laid out: start again
    return;
  }
  // From the start of the line before the edit (a CR there may meet an inserted
  // LF) ...
  int first = pos == 0 ? 0 : rowOf(pos - 1);
  while (first > 0 && !row(first).lineStart) --first;
  // ... to the end of the line that holds the first byte after it.
  std::size_t after = pos + removed;
  int last = rowCount();  // one past
  bool toEnd = true;
  std::size_t oldEnd = oldSize;
  if (after < oldSize) {
    int r = rowOf(after);
    while (r + 1 < rowCount() && !row(r + 1).lineStart) ++r;
    if (r + 1 < rowCount()) {
      last = r + 1;
      oldEnd = row(r).next;
      toEnd = false;
    }
  }
  std::size_t from = row(first).begin;
  std::size_t to = oldEnd - removed + inserted;
  std::vector<TextRow> fresh;
  layoutRange(text, from, to, toEnd, fresh);
  auto shift = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
  for (auto it = rows_.begin() + last; it != rows_.end(); ++it) {
    it->begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->begin) + shift);
    it->end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->end) + shift);
    it->next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->next) + shift);
  }
  auto count = static_cast<std::size_t>(last - first);
  if (fresh.size() == count) {  // the usual keystroke: as many rows as before
    std::copy(fresh.begin(), fresh.end(), rows_.begin() + first);
  } else {
    rows_.erase(rows_.begin() + first, rows_.begin() + last);
    rows_.insert(rows_.begin() + first, fresh.begin(), fresh.end());
  }
  size_ = text.size();
}

}  // namespace daylo::tk
