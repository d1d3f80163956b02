/*
 * Edits and shows text in a box of one line or many, keeping the caret and the selection's other
 * end as byte offsets into one buffer. Keys, pastes and selection edits change the text through
 * replace(), which updates the row table, places the caret and scrolls to it; setText() instead
 * starts everything afresh. A box of many lines gets its rows from wrap_, which layout() must
 * bring up to date before rowAt() is used. A one-line box has no row table and measures columns
 * from a remembered edge, a position whose column is known. Painting and the mouse use the same
 * area() and the same scroll position.
 */
#include "toolkit/text_box.h"

#include <algorithm>
#include <utility>

#include "toolkit/app.h"
#include "toolkit/cp437.h"
#include "toolkit/text.h"

namespace daylo::tk {

namespace {

constexpr int kTabStop = 8;
constexpr int kWheelRows = 3;

}  // namespace

// The width of 1 is only a start; layout() sets the real one.
TextBox::TextBox(std::string name, bool multiLine)
    : Control(std::move(name)), multiLine_(multiLine), wrap_(1, kTabStop) {}

// --- the text ------------------------------------------------------------------

void TextBox::setText(std::string t) {
  // Compared before the text is moved away. The caret and scroll position go back to the start
  // even when the text is the same; only the change notice depends on the difference.
  bool changed = t != text_.str();
  text_.assign(std::move(t));
  caret_ = anchor_ = 0;
  topRow_ = leftCol_ = 0;
  edgePos_ = 0;
  edgeCol_ = 0;
  goalCol_ = -1;
  laidOut_ = false;
  if (changed) raiseChange();
}

std::size_t TextBox::selStart() const { return std::min(caret_, anchor_); }

std::size_t TextBox::selLength() const {
  return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_;
}

void TextBox::setSelStart(std::size_t pos) {
  goalCol_ = -1;
  moveCaret(snap(pos), false);
}

void TextBox::setSelLength(std::size_t n) {
  std::size_t start = selStart();
  // Comparing with what is left avoids overflow in start + n, so a huge `n` selects to the end.
  std::size_t end = n >= text_.size() - start ? text_.size() : snap(start + n);
  anchor_ = start;
  caret_ = std::max(start, end);
  goalCol_ = -1;
  showCaret();
}

std::string TextBox::selText() const { return text_.substr(selStart(), selLength()); }

void TextBox::setSelText(std::string_view s) { replace(selStart(), selLength(), s); }

void TextBox::replace(std::size_t pos, std::size_t removed, std::string_view s) {
  bool same = text_.equals(pos, removed, s);
  if (!same) {
    // The rows must match the old text before wrap_ is told of the edit, so this comes before
    // text_.replace().
    layout();
    text_.replace(pos, removed, s);
    if (multiLine_) wrap_.edited(text_.ref(), pos, removed, s.size());
    // What stands before the edge is as it was only for an edit after it.
    if (pos <= edgePos_) edgePos_ = 0, edgeCol_ = 0;
  }
  // Inserted bytes may join what stands beside them into one character.
  caret_ = anchor_ = snap(pos + s.size());
  goalCol_ = -1;
  showCaret();
  // Comes last, when text, caret and scroll position already agree.
  if (!same) raiseChange();
}

// --- characters ----------------------------------------------------------------

// The caret's steps and words, from the text module.
std::size_t TextBox::nextPos(std::size_t p) const { return stepAfter(text_.ref(), p); }
std::size_t TextBox::prevPos(std::size_t p) const { return stepBefore(text_.ref(), p); }
std::size_t TextBox::snap(std::size_t p) const { return stepStart(text_.ref(), p); }
std::size_t TextBox::wordRight(std::size_t p) const { return wordAfter(text_.ref(), p); }
std::size_t TextBox::wordLeft(std::size_t p) const { return wordBefore(text_.ref(), p); }

void TextBox::selectWordAt(std::size_t p) {
  auto [b, e] = wordAround(text_.ref(), p);
  if (b == e) {
    moveCaret(b, false);
    return;
  }
  // The caret goes to the far end, so a later Shift+arrow extends the selection from the word's
  // start.
  anchor_ = b;
  caret_ = e;
  showCaret();
}

// --- layout --------------------------------------------------------------------

TextBox::Area TextBox::area() const {
  Rect r = screenRect();
  if (borderStyle != BorderStyle::none) r = r.inset(1);
  r.w = std::max(r.w, 0);
  r.h = std::max(r.h, 0);
  Area a{r, {}};
  // The bar takes the last column only when that leaves at least one for text: 20 columns with a
  // border leave 18, of which 17 are text.
  if (multiLine_ && scrollBar && r.w >= 2) {
    a.scroll = {r.x + r.w - 1, r.y, 1, r.h};
    a.text.w -= 1;
  }
  if (!multiLine_) a.text.h = std::min(a.text.h, 1);
  return a;
}

// At least 1 even in an empty area, so wrapping and scrolling never work with zero columns.
int TextBox::textColumns() const { return std::max(1, area().text.w); }

int TextBox::visibleRows() const { return std::max(1, area().text.h); }

void TextBox::layout() const {
  if (!multiLine_) return;
  int cols = textColumns();
  // Only a new text or a new width needs a full layout; replace() keeps the rows current through
  // wrap_.edited().
  if (laidOut_ && wrap_.columns() == cols) return;
  wrap_.setWidth(cols, kTabStop);
  wrap_.layout(text_.ref());
  laidOut_ = true;
  // Fewer rows at a new width: the last page at most.
  topRow_ = std::clamp(topRow_, 0, std::max(0, wrap_.rowCount() - visibleRows()));
}

int TextBox::rowCount() const {
  layout();
  return multiLine_ ? wrap_.rowCount() : 1;
}

WrappedText::TextRow TextBox::rowAt(int i) const {
  // The single row ends where the text does (end equals next), so paint() draws no cell for a line
  // break.
  if (!multiLine_) return {0, text_.size(), text_.size(), true};
  return wrap_.row(i);
}

int TextBox::rowOfCaret() const {
  layout();
  return multiLine_ ? wrap_.rowOf(caret_) : 0;
}

int TextBox::columnOf(int row, std::size_t pos) const {
  if (!multiLine_) return lineColumn(pos);
  WrappedText::TextRow r = rowAt(row);
  // Does no layout itself: `row` must come from a call such as rowOfCaret() that has done it.
  return rowWidth(text_.ref(), r.begin, pos, kTabStop);
}

// The last place on a row for the caret: its end, or before its last character when
// the row was broken inside a word (its end is where the next row starts).
std::size_t TextBox::rowEndForCaret(int row) const {
  WrappedText::TextRow r = rowAt(row);
  // If "abcdefgh" is broken after 5 bytes, offset 5 belongs to the second row, so End on the first
  // gives 4. Where a blank or line break was left out, end is less than next and the end itself
  // will do.
  if (r.end == r.next && r.end > r.begin && row + 1 < rowCount() && !rowAt(row + 1).lineStart)
    return prevPos(r.end);
  return r.end;
}

// The caret place on `row` before the character that covers `column`.
std::size_t TextBox::offsetAt(int row, int column) const {
  WrappedText::TextRow r = rowAt(row);
  TextRef t = text_.ref();
  int col = 0;
  std::size_t p = r.begin;
  while (p < r.end) {
    Glyph g = decodeGlyph(t.bytes(p, std::min<std::size_t>(4, r.end - p)));
    // A TAB reaches the next multiple of 8: at column 3 it covers columns 3 to 7, and a click on
    // any of them gives its own offset.
    int w = text_[p] == '\t' ? kTabStop - col % kTabStop : g.width;
    // snap() is needed because one character can show as two glyphs, and the second starts inside
    // it.
    if (column < col + w) return snap(p);
    col += w;
    p += g.bytes;
  }
  return rowEndForCaret(row);
}

std::size_t TextBox::offsetAtScreen(Point p) const {
  Area a = area();
  // Asked for before topRow_ is read, because the layout may lower topRow_.
  int rows = rowCount();
  int row = multiLine_ ? topRow_ + (p.y - a.text.y) : 0;
  // A point above or below the text counts as one row beyond the view, so a drag outside scrolls
  // by one row per event, however far away the pointer is.
  if (multiLine_ && p.y < a.text.y) row = topRow_ - 1;
  if (multiLine_ && p.y >= a.text.y + a.text.h) row = topRow_ + visibleRows();
  row = std::clamp(row, 0, rows - 1);
  int col = p.x - a.text.x + (multiLine_ ? 0 : leftCol_);
  return offsetAt(row, std::max(col, 0));
}

// --- moving and scrolling ------------------------------------------------------

void TextBox::moveCaret(std::size_t pos, bool extend) {
  // `pos` is taken as it is, so callers pass the start of a step. goalCol_ is left alone, for
  // vertical() in handleKey().
  caret_ = pos;
  if (!extend) anchor_ = pos;
  showCaret();
}

void TextBox::showCaret() {
  if (multiLine_) {
    int r = rowOfCaret();
    int vis = visibleRows();
    // Scrolls just far enough: with 10 rows shown from row 0, a caret on row 12 makes row 3 the
    // top.
    if (r < topRow_) topRow_ = r;
    else if (r >= topRow_ + vis) topRow_ = r - vis + 1;
    topRow_ = std::clamp(topRow_, 0, std::max(0, rowCount() - 1));
    return;
  }
  int w = textColumns();
  int col = lineColumn(caret_);
  int total = columnAfter(text_.ref(), caret_, text_.size(), col, kTabStop);
  // The extra column leaves room for a caret after the last character: 30 columns of text in a box
  // of 10 allow leftCol_ up to 21, which shows columns 21 to 30.
  leftCol_ = std::min(leftCol_, std::max(0, total - w + 1));
  if (col < leftCol_) leftCol_ = col;
  else if (col >= leftCol_ + w) leftCol_ = col - w + 1;
  followEdge();
}

int TextBox::lineColumn(std::size_t pos) const {
  // The edge saves measuring a long line from its start. It serves only positions at or after it;
  // an earlier one sends it back to the start, where column 0 is certain.
  if (pos < edgePos_) edgePos_ = 0, edgeCol_ = 0;
  return columnAfter(text_.ref(), edgePos_, pos, edgeCol_, kTabStop);
}

void TextBox::followEdge() const {
  // Kept some way left of the first column shown, so that the line coming back
  // by a few columns (a Backspace at its end) still finds the edge before it.
  constexpr int kSlack = 64;
  // An edge to the right of the first shown column would leave visible text undrawn, so the search
  // starts over. With leftCol_ at 100 it then looks for a start at or before column 36.
  if (edgeCol_ > leftCol_ || edgePos_ > text_.size()) edgePos_ = 0, edgeCol_ = 0;
  PlaceInRow at = lastStartAtOrBefore(text_.ref(), edgePos_, edgeCol_, leftCol_ - kSlack, kTabStop);
  edgePos_ = at.pos;
  edgeCol_ = at.col;
}

int TextBox::topRow() const {
  layout();
  return topRow_;
}

void TextBox::setTopRow(int row) {
  if (!multiLine_) return;
  // Only the view moves; the caret may be left outside it, and cursor() then gives nothing.
  topRow_ = std::clamp(row, 0, std::max(0, rowCount() - visibleRows()));
}

// --- keys ----------------------------------------------------------------------

bool TextBox::insertTyped(std::string_view s) {
  if (locked) return true;
  // Lengths are in bytes, 0 means no limit, and text that does not fit is refused whole. Input no
  // longer than the selection passes even when the text is already over the limit. With a limit of
  // 10, a full box and 3 bytes selected, 3 bytes go in, but 4 would make 11.
  if (maxLength > 0 && s.size() > selLength() && text_.size() - selLength() + s.size() > maxLength) {
    if (onTooLong) onTooLong();
    return true;
  }
  replace(selStart(), selLength(), s);
  return true;
}

void TextBox::copySelection() const {
  if (selLength() > 0 && app()) app()->clipboard = selText();
}

void TextBox::deleteSelection() {
  if (!locked && selLength() > 0) replace(selStart(), selLength(), {});
}

bool TextBox::handleKey(const KeyEvent& k) {
  bool sh = (k.shift & shift::Shift) != 0;
  bool ctrl = (k.shift & shift::Ctrl) != 0;
  if (k.shift & shift::Alt) return false;
  // Also lays the text out, which the rowAt() calls below rely on.
  int row = rowOfCaret();
  auto vertical = [&](int target) {
    if (!multiLine_) return false;
    // The column where a vertical move began is kept across shorter rows: from column 12 through a
    // row of 4 columns, the next long row gets column 12 again.
    int col = goalCol_ >= 0 ? goalCol_ : columnOf(row, caret_);
    target = std::clamp(target, 0, rowCount() - 1);
    // On the first or last row the caret cannot move, but without Shift the selection is still
    // dropped.
    if (target != row) moveCaret(offsetAt(target, col), sh);
    else if (!sh) moveCaret(caret_, false);
    goalCol_ = col;
    return true;
  };
  auto horizontal = [&](std::size_t pos) {
    goalCol_ = -1;
    moveCaret(pos, sh);
    return true;
  };
  switch (k.code) {
    case keys::Left:
      // A plain arrow key with a selection only goes to that side of it, without a further step.
      if (!sh && !ctrl && selLength() > 0) return horizontal(selStart());
      return horizontal(ctrl ? wordLeft(caret_) : prevPos(caret_));
    case keys::Right:
      if (!sh && !ctrl && selLength() > 0) return horizontal(selStart() + selLength());
      return horizontal(ctrl ? wordRight(caret_) : nextPos(caret_));
    case keys::Up:
      return vertical(row - 1);
    case keys::Down:
      return vertical(row + 1);
    case keys::PgUp:
    case keys::PgDn: {
      if (!multiLine_) return false;
      int page = k.code == keys::PgUp ? -visibleRows() : visibleRows();
      // View and caret move by the same number of rows, so away from the ends the caret keeps its
      // place in the window: top 20 and caret 25 become 30 and 35 with 10 rows shown.
      setTopRow(topRow_ + page);
      return vertical(row + page);
    }
    case keys::Home:
      return horizontal(ctrl ? 0 : rowAt(row).begin);
    case keys::End:
      return horizontal(ctrl ? text_.size() : rowEndForCaret(row));
    case keys::Insert:
      if (ctrl && !sh) {
        copySelection();
        return true;
      }
      if (sh && !ctrl) {
        if (app()) insertTyped(pastable(app()->clipboard));
        return true;
      }
      return false;
    case keys::Delete:
      if (ctrl) return false;
      if (sh) {
        // In a locked box this only copies, since deleteSelection() then does nothing.
        copySelection();
        deleteSelection();
        return true;
      }
      if (locked) return true;
      // Without a selection one whole step goes, so a CR LF is removed as a pair.
      if (selLength() > 0) deleteSelection();
      else if (caret_ < text_.size()) replace(caret_, nextPos(caret_) - caret_, {});
      return true;
    case keys::Backspace:
      if (ctrl) return false;
      if (locked) return true;
      if (selLength() > 0) deleteSelection();
      else if (caret_ > 0) replace(prevPos(caret_), caret_ - prevPos(caret_), {});
      return true;
    case keys::Enter:
      if (!multiLine_ || ctrl) return false;
      return insertTyped("\r\n");
    case keys::Tab:
    case keys::Esc:
      return false;
    default:
      break;
  }
  if (ctrl || k.text.empty()) return false;
  auto first = static_cast<unsigned char>(k.text[0]);
  // Control characters are never typed in; a TAB can still arrive by paste or setText().
  if (first < 0x20 || first == 0x7F) return false;
  return insertTyped(k.text);
}

// Pasted text as this box takes it: line breaks as CR LF, in a one-line box only
// what comes before the first one.
std::string TextBox::pastable(std::string_view s) const {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::size_t br = lineBreakAt(s, i);
    if (br == 0) {
      out += s[i];
      continue;
    }
    if (!multiLine_) break;
    out += "\r\n";
    // The loop's own ++i takes the last byte of the break, so a CR LF (2) adds 1 here.
    i += br - 1;
  }
  return out;
}

bool TextBox::handlePaste(std::string_view t) {
  // Unlike a typed key, which a locked box swallows, a paste is reported as not taken.
  if (locked) return false;
  return insertTyped(pastable(t));
}

// --- the mouse -----------------------------------------------------------------

int TextBox::thumbRow(Rect bar) const {
  int track = bar.h - 2;
  int maxTop = std::max(0, rowCount() - visibleRows());
  int top = std::min(topRow_, maxTop);
  // Rounds to the nearest row and avoids dividing by zero when nothing scrolls. With a track of 10
  // and maxTop 30, top 15 gives (135 + 15) / 30 = 5.
  int t = maxTop == 0 || track <= 1 ? 0 : (top * (track - 1) + maxTop / 2) / maxTop;
  return bar.y + 1 + t;
}

void TextBox::scrollBarPress(int y, Rect bar) {
  if (y == bar.y) {
    setTopRow(topRow_ - 1);
  } else if (y == bar.y + bar.h - 1) {
    setTopRow(topRow_ + 1);
  } else {
    int t = thumbRow(bar);
    // Beside the thumb the view moves a page towards the pointer; on the thumb a drag begins.
    if (y < t) setTopRow(topRow_ - visibleRows());
    else if (y > t) setTopRow(topRow_ + visibleRows());
    else drag_ = Drag::Thumb;
  }
}

void TextBox::thumbDrag(int y, Rect bar) {
  int track = bar.h - 2;
  if (track <= 1) return;
  int at = std::clamp(y - (bar.y + 1), 0, track - 1);
  int maxTop = std::max(0, rowCount() - visibleRows());
  // The reverse of thumbRow(), also rounded: place 5 of 10 with maxTop 30 gives top 17, which
  // thumbRow() puts back at 5.
  setTopRow((at * maxTop + (track - 1) / 2) / (track - 1));
}

bool TextBox::handleMouse(const MouseEvent& m, Point local) {
  Rect in = clientRect();
  // area() is in screen coordinates, so the local point is moved there first.
  Point p{local.x + in.x, local.y + in.y};
  Area a = area();
  switch (m.action) {
    case MouseEvent::Action::WheelUp:
    case MouseEvent::Action::WheelDown:
      if (!multiLine_) return false;
      setTopRow(topRow_ + (m.action == MouseEvent::Action::WheelUp ? -kWheelRows : kWheelRows));
      return true;
    case MouseEvent::Action::Press:
      drag_ = Drag::None;
      if (m.button != 1) return false;
      if (a.scroll.contains(p)) {
        if (a.scroll.h >= 2) scrollBarPress(p.y, a.scroll);
        return true;
      }
      goalCol_ = -1;
      // A double click starts no text drag; otherwise the release would pull the caret to the
      // pointer and spoil the word's selection.
      if (m.clicks == 2) {
        selectWordAt(offsetAtScreen(p));
      } else {
        moveCaret(offsetAtScreen(p), (m.shift & shift::Shift) != 0);
        drag_ = Drag::Text;
      }
      return false;
    case MouseEvent::Action::Move:
      if (drag_ == Drag::Thumb) {
        thumbDrag(p.y, a.scroll);
        return true;
      }
      if (drag_ == Drag::Text) moveCaret(offsetAtScreen(p), true);
      return false;
    case MouseEvent::Action::Release: {
      Drag was = std::exchange(drag_, Drag::None);
      if (was == Drag::Text) moveCaret(offsetAtScreen(p), true);
      return was == Drag::Thumb;
    }
  }
  return false;
}

// --- drawing -------------------------------------------------------------------

std::optional<Point> TextBox::cursor() const {
  Area a = area();
  if (a.text.empty()) return std::nullopt;
  int row = rowOfCaret();
  if (multiLine_ && (row < topRow_ || row >= topRow_ + a.text.h)) return std::nullopt;
  int col = columnOf(row, caret_) - (multiLine_ ? 0 : leftCol_);
  // A caret after a full row stands one column past the text and is shown on its last cell: column
  // 20 of 20 appears at 19.
  col = std::clamp(col, 0, a.text.w - 1);
  return Point{a.text.x + col, a.text.y + (multiLine_ ? row - topRow_ : 0)};
}

void TextBox::paint(Canvas& c) const {
  Rect r = screenRect();
  Color fg = enabled ? foreColor : colors::DarkGrey;
  c.fill(r, U' ', fg, backColor);
  if (borderStyle != BorderStyle::none) c.frame(r, fg, backColor);
  // Must come before topRow_ is used below, since a new width can lower it.
  layout();
  Area a = area();
  Canvas tc = c.clipped(a.text);
  TextRef t = text_.ref();
  bool showSel = hasFocus() && selLength() > 0;
  std::size_t s0 = selStart(), s1 = selStart() + selLength();
  auto selected = [&](std::size_t p) { return showSel && p >= s0 && p < s1; };
  int rows = rowCount();
  int shownRows = multiLine_ ? a.text.h : std::min(a.text.h, 1);
  // The column that is scrolled to lands on the left edge: text at x 5 with leftCol_ 30 gives -25,
  // and -25 + 30 = 5. The clipped canvas cuts what sticks out on either side.
  int x0 = a.text.x - (multiLine_ ? 0 : leftCol_);
  int limit = (multiLine_ ? 0 : leftCol_) + a.text.w;
  // lineColumn() may have sent the edge back to the start; this brings it near the first shown
  // column again.
  if (!multiLine_) followEdge();
  for (int i = 0; i < shownRows && topRow_ + i < rows; ++i) {
    WrappedText::TextRow row = rowAt(multiLine_ ? topRow_ + i : 0);
    int y = a.text.y + i;
    // One line is drawn from its edge: what lies left of it is not shown.
    int col = multiLine_ ? 0 : edgeCol_;
    std::size_t p = multiLine_ ? row.begin : edgePos_;
    while (p < row.end && col < limit) {
      std::string_view bytes = t.bytes(p, std::min<std::size_t>(4, row.end - p));
      Glyph g = decodeGlyph(bytes);
      bool sel = selected(p);
      Color f = sel ? backColor : fg, b = sel ? fg : backColor;
      if (text_[p] == '\t') {
        int w = kTabStop - col % kTabStop;
        for (int k = 0; k < w; ++k) tc.put(x0 + col + k, y, U' ', f, b);
        col += w;
      } else if (g.width > 0) {
        tc.text(x0 + col, y, bytes.substr(0, g.bytes), f, b);
        col += g.width;
      }
      p += g.bytes;
    }
    // A selected line break or wrapping blank shows as one selected cell.
    if (row.end < row.next && selected(row.end)) tc.put(x0 + col, y, U' ', backColor, fg);
  }
  if (!a.scroll.empty()) {
    Rect bar = a.scroll;
    for (int y = bar.y; y < bar.y + bar.h; ++y) c.put(bar.x, y, box::Shade, fg, backColor);
    // A bar of two rows is all arrows; a thumb there would cover the lower one.
    if (bar.h >= 2) {
      c.put(bar.x, bar.y, box::ArrowUp, fg, backColor);
      c.put(bar.x, bar.y + bar.h - 1, box::ArrowDown, fg, backColor);
      if (bar.h >= 3) c.put(bar.x, thumbRow(bar), box::Block, fg, backColor);
    }
  }
}

}  // namespace daylo::tk
