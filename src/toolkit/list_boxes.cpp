/*
 * Keeps a scrollable column of text rows with one highlight, and builds the file, directory and
 * drive lists on it. The highlight moves loudly through setListIndex (place, indexChanged, Click)
 * or silently through placeIndex, which fills and refreshes use; the mouse runs indexChanged at
 * once and leaves Click for later. Scrolling ends in setTopIndex, which keeps the first row in
 * range. The path lists read a directory before they touch a member, so a failed read changes
 * nothing. The drive list turns highlight moves into drive changes and owns a popup with a second,
 * plain list.
 */
#include "toolkit/list_boxes.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>

#include "toolkit/app.h"
#include "toolkit/cp437.h"
#include "toolkit/form.h"
#include "toolkit/text.h"

namespace daylo::tk {

namespace {

// list() returns a reference, so a missing row needs a string that outlives the call.
const std::string kNoItem;

// The names of the entries of `dir` that `keep` takes, sorted by the user's locale.
template <class Keep>
core::Result<std::vector<std::string>> sortedNames(const core::FileSystem& fs, const std::string& dir,
                                                   Keep keep) {
  auto entries = fs.list(dir);
  if (!entries) return entries.error();
  std::vector<std::string> names;
  for (const core::DirEntry& e : *entries)
    if (keep(e)) names.push_back(e.name);
  sortByLocale(names);
  return names;
}

}  // namespace

// --- ListBox -----------------------------------------------------------------------

const std::string& ListBox::list(int i) const {
  // Index -1 is a normal argument here: callers pass listIndex() without first checking that a row
  // is highlighted.
  if (i < 0 || i >= listCount()) return kNoItem;
  return items_[static_cast<size_t>(i)];
}

Rect ListBox::clientRect() const {
  Rect r = screenRect();
  return borderStyle != BorderStyle::none ? r.inset(1) : r;
}

int ListBox::visibleRows() const {
  int h = clientRect().h;
  return h > 0 ? h : 0;
}

// The bar is drawn in the right border, so it needs a frame, and its two arrows need at least two
// rows.
bool ListBox::scrollBarShown() const {
  return borderStyle != BorderStyle::none && visibleRows() >= 2 && listCount() > visibleRows();
}

// An index out of range becomes -1. Neither indexChanged nor Click runs, so overrides of
// indexChanged can end up here without looping.
void ListBox::placeIndex(int i) {
  listIndex_ = (i >= 0 && i < listCount()) ? i : -1;
  scrollIntoView();
}

// -1 is accepted and removes the highlight; other indexes out of range, and the current one, do
// nothing. The index is already placed when indexChanged and Click run, so both see the new row.
void ListBox::setListIndex(int i) {
  if (i < -1 || i >= listCount()) return;
  if (i == listIndex_) return;
  placeIndex(i);
  indexChanged();
  click();
}

void ListBox::setTopIndex(int i) {
  // The last page stays full: 20 items in 8 rows allow a top row of at most 12.
  int last = std::max(0, listCount() - visibleRows());
  top_ = std::clamp(i, 0, last);
}

void ListBox::scrollIntoView() {
  int rows = std::max(1, visibleRows());
  // Scrolls by the least needed: with 5 rows from top 0, highlighting row 7 makes the top 7 - 5 +
  // 1 = 3, so it becomes the last row shown.
  if (listIndex_ >= 0) {
    if (listIndex_ < top_) top_ = listIndex_;
    if (listIndex_ >= top_ + rows) top_ = listIndex_ - rows + 1;
  }
  // Clamps again even with no highlight, as the row count or the height may have changed since
  // top_ was set.
  setTopIndex(top_);
}

void ListBox::clear() { setItems({}); }

void ListBox::addItem(std::string item) { items_.push_back(std::move(item)); }

void ListBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  listIndex_ = -1;
  top_ = 0;
}

void ListBox::paint(Canvas& c) const {
  Rect r = screenRect();
  c.fill(r, U' ', foreColor, backColor);
  if (borderStyle != BorderStyle::none) c.frame(r, foreColor, backColor);
  Rect in = clientRect();
  bool focus = hasFocus();
  for (int row = 0; row < in.h; ++row) {
    int i = top_ + row;
    if (i >= listCount()) break;
    Color fg = foreColor, bg = backColor;
    // The highlight swaps the list's colours while it has the focus and is white on dark grey
    // otherwise, so the chosen row stays visible after the focus leaves.
    if (i == listIndex_) {
      fg = focus ? backColor : colors::White;
      bg = focus ? foreColor : colors::DarkGrey;
      c.fill({in.x, in.y + row, in.w, 1}, U' ', fg, bg);
    }
    std::string shown = shownText(i);
    if (keepEnds) shown = fitKeepingEnd(shown, in.w);
    Canvas line = c.clipped({in.x, in.y + row, in.w, 1});
    // The text is cut by display width rather than bytes, so a multi-byte character is not split
    // at the edge.
    line.text(in.x, in.y + row, std::string_view(shown).substr(0, prefixForWidth(shown, in.w)), fg, bg);
  }
  if (!scrollBarShown()) return;
  // The scroll bar in the right edge: arrows at its ends, the thumb where the
  // first shown row stands in the list.
  int x = r.x + r.w - 1, rows = in.h;
  c.put(x, in.y, box::ArrowUp, foreColor, backColor);
  c.put(x, in.y + rows - 1, box::ArrowDown, foreColor, backColor);
  int track = rows - 2;
  for (int y = 0; y < track; ++y) c.put(x, in.y + 1 + y, box::Shade, foreColor, backColor);
  if (track > 0) c.put(x, in.y + 1 + thumbOffset(), box::Block, foreColor, backColor);
}

bool ListBox::handleKey(const KeyEvent& k) {
  // Ctrl and Alt combinations are left unused for others to handle; Shift makes no difference
  // here.
  if ((k.shift & (shift::Ctrl | shift::Alt)) != 0) return false;
  int rows = std::max(1, visibleRows());
  int n = listCount();
  if (n == 0) return false;
  int at = listIndex_;
  switch (k.code) {
    case keys::Up:
      // With no highlight (-1) Up goes to row 0, as Down does. At row 0 nothing moves, but the key
      // still counts as used.
      setListIndex(at <= 0 ? 0 : at - 1);
      return true;
    case keys::Down:
      setListIndex(at < 0 ? 0 : std::min(n - 1, at + 1));
      return true;
    case keys::PgUp:
      // A page is one row less than the height, so one row stays as context: with 8 rows, PgUp
      // goes from 10 to 3 and PgDn from 10 to 17.
      setListIndex(std::max(0, at - rows + 1));
      return true;
    case keys::PgDn:
      setListIndex(std::min(n - 1, std::max(0, at) + rows - 1));
      return true;
    case keys::Home:
      setListIndex(0);
      return true;
    case keys::End:
      setListIndex(n - 1);
      return true;
    default:
      return typeAhead(k.text);
  }
}

// A letter or digit typed: the next row after the highlight whose name begins with
// it, whatever the case, round to the top.
bool ListBox::typeAhead(std::string_view text) {
  // Takes a single printable ASCII byte other than the blank; control characters and multi-byte
  // UTF-8 text are not used.
  if (text.size() != 1 || static_cast<unsigned char>(text[0]) <= ' ' ||
      static_cast<unsigned char>(text[0]) >= 0x7F)
    return false;
  char want = upperAscii(text[0]);
  int n = listCount();
  for (int step = 1; step <= n; ++step) {
    // Starts after the highlight and ends on it: from row 3 of 5 the order is 4, 0, 1, 2, 3. With
    // no highlight it starts at row 0.
    int i = (std::max(listIndex_, -1) + step) % n;
    if (i < 0) i += n;
    std::string_view name = matchText(i);
    if (!name.empty() && upperAscii(name[0]) == want) {
      setListIndex(i);
      return true;
    }
  }
  // A character that matches no row is still used up.
  return true;
}

// The thumb's row on the scroll bar's track, counted from the track's top.
int ListBox::thumbOffset() const {
  int rows = visibleRows(), track = rows - 2, last = listCount() - rows;
  // Scales the top row to the track. With 10 rows and 30 items the track is 8 and last is 20, so
  // top 10 gives 10 * 7 / 20 = 3 and top 20 gives 7, the lowest track row. The test also prevents
  // a division by zero.
  return last > 0 ? top_ * (track - 1) / last : 0;
}

int ListBox::indexOf(std::string_view item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int ListBox::rowIndexAt(Point local) const {
  int rows = visibleRows();
  // A pointer above or below the rows counts as being on the first or last one, which lets a drag
  // outside the list keep selecting.
  int y = std::clamp(local.y, 0, std::max(0, rows - 1));
  int i = top_ + y;
  return i < listCount() ? i : -1;
}

void ListBox::scrollBarPress(int y) {
  int rows = visibleRows();
  if (y <= 0) setTopIndex(top_ - 1);
  else if (y >= rows - 1) setTopIndex(top_ + 1);
  else {
    // Row 0 holds the upper arrow, so the track starts at 1 and y - 1 is comparable with the
    // thumb's offset. Above the thumb the list goes back a page, otherwise forward.
    setTopIndex(y - 1 < thumbOffset() ? top_ - rows : top_ + rows);
  }
}

// A row pressed or dragged over: highlighted at once, its Click left to the release.
void ListBox::highlightByMouse(int i) {
  // Stops before movedByMouse_ is set, so the flag records a real change and not a press on the
  // row already highlighted.
  if (i < 0 || i >= listCount() || i == listIndex_) return;
  placeIndex(i);
  indexChanged();
  movedByMouse_ = true;
}

bool ListBox::handleMouse(const MouseEvent& m, Point local) {
  using A = MouseEvent::Action;
  Rect in = clientRect();
  switch (m.action) {
    case A::WheelUp:
      setTopIndex(top_ - 3);
      return true;
    case A::WheelDown:
      setTopIndex(top_ + 3);
      return true;
    case A::Press: {
      // Cleared before the button is checked, so no press inherits the flag from an earlier drag.
      movedByMouse_ = false;
      if (m.button != 1) return false;
      // `local` counts from the client area, so x == in.w is the border column just right of the
      // rows, where paint draws the bar.
      if (scrollBarShown() && local.x == in.w && local.y >= 0 && local.y < in.h) {
        scrollBarPress(local.y);
        return true;
      }
      if (local.x < 0 || local.x >= in.w || local.y < 0 || local.y >= in.h) return false;
      // A press on the blank space below the last item gives an index past the end, which
      // highlightByMouse ignores.
      highlightByMouse(top_ + local.y);
      return false;
    }
    case A::Move: {
      // A drag above or below the rows scrolls on.
      if (local.y < 0) setTopIndex(top_ - 1);
      if (local.y >= in.h) setTopIndex(top_ + 1);
      // Looked up after the scroll, so the row just brought in is taken: dragging above a list
      // whose top is 4 scrolls to 3 and highlights row 3.
      highlightByMouse(rowIndexAt(local));
      return false;
    }
    case A::Release: {
      bool inside = local.x >= 0 && local.y >= 0 && local.x < in.w && local.y < in.h;
      // Released elsewhere the toolkit raises no Click: the list tells of the move.
      if (movedByMouse_ && !inside && m.button == 1) click();
      movedByMouse_ = false;
      return false;
    }
  }
  return false;
}

void sortByLocale(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = std::strcoll(a.c_str(), b.c_str());
    // strcoll can call different names equal, and std::sort does not keep the order of equals;
    // comparing bytes makes the result the same each time.
    return c != 0 ? c < 0 : a < b;
  });
}

// --- FileListBox ---------------------------------------------------------------------

bool FileListBox::matches(std::string_view pattern, const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  while (true) {
    size_t semi = pattern.find(';');
    std::string one(pattern.substr(0, semi));
    // Pieces are tried in turn: for "*.c;*.h" and "a.h" the first fails, its 4 characters are
    // dropped, and "*.h" matches. An empty piece matches like "*.*", which fnmatch alone would
    // limit to names with a dot.
    if (one.empty() || one == "*.*" || ::fnmatch(one.c_str(), name.c_str(), 0) == 0) return true;
    if (semi == std::string_view::npos) return false;
    pattern.remove_prefix(semi + 1);
  }
}

core::Status FileListBox::setPath(const std::string& path) {
  std::string full = core::normalPath(path, path_.empty() ? "/" : path_);
  auto names = sortedNames(fs_, full,
                           [&](const core::DirEntry& e) { return !e.directory && matches(pattern_, e.name); });
  if (!names) return names.error();
  setItems(std::move(names).value());
  // Compared before `full` is moved away. Change is raised last, so a handler sees the new path
  // and rows together.
  bool changed = full != path_;
  path_ = std::move(full);
  if (changed) raiseChange();
  return {};
}

void FileListBox::setPattern(std::string pattern) {
  if (pattern == pattern_) return;
  pattern_ = std::move(pattern);
  // Before the first setPath there is no directory to read, so the pattern is only stored.
  if (!path_.empty()) refresh();
}

core::Status FileListBox::refresh() {
  if (path_.empty()) return {};
  // Copied first because setPath drops the highlight. If the file is still listed it is
  // highlighted again without Click; if it is gone, nothing is.
  std::string keep = fileName();
  core::Status s = setPath(path_);
  if (s.ok() && !keep.empty()) {
    if (int i = indexOf(keep); i >= 0) placeIndex(i);
  }
  return s;
}

// --- DirListBox --------------------------------------------------------------------------

core::Status DirListBox::setPath(const std::string& path) {
  // `path` may refer to a row of this very list (see openHighlighted), so it must not be used once
  // setItems has replaced the rows.
  std::string full = core::normalPath(path, path_.empty() ? "/" : path_);
  auto listed = sortedNames(fs_, full, [](const core::DirEntry& e) {
    return e.directory && !e.name.empty() && e.name[0] != '.';
  });
  if (!listed) return listed.error();
  std::vector<std::string> subdirs = std::move(listed).value();

  std::vector<std::string> rows{"/"};
  std::vector<Entry> entries{{"/", 0}};
  int depth = 0;
  // For "/usr/share" this adds "/usr" at depth 1 and "/usr/share" at depth 2. For "/" the loop
  // does not run and the root row stands alone.
  for (size_t at = 1; at < full.size();) {
    size_t end = full.find('/', at);
    if (end == std::string::npos) end = full.size();
    ++depth;
    rows.push_back(full.substr(0, end));
    entries.push_back({full.substr(at, end - at), depth});
    at = end + 1;
  }
  // Row 0 is the root and each level adds one row, so the depth is also the row of the directory
  // itself.
  int current = depth;
  if (full != "/") {
    rows.push_back(core::normalPath("..", full));
    entries.push_back({"..", depth + 1});
  }
  for (std::string& s : subdirs) {
    // The full path is built before the next line moves the name out. rows and entries must grow
    // together, as row i is drawn from entries_[i] and opened by its row text.
    rows.push_back(core::joinPath(full, s));
    entries.push_back({std::move(s), depth + 1});
  }
  setItems(std::move(rows));
  entries_ = std::move(entries);
  placeIndex(current);
  bool changed = full != path_;
  path_ = std::move(full);
  if (changed) raiseChange();
  return {};
}

void DirListBox::openHighlighted() {
  if (listIndex() < 0) return;
  core::Status s = setPath(list(listIndex()));
  if (s.ok()) return;
  // onError takes precedence over the message box; with neither a handler nor an app the failure
  // is dropped.
  if (onError) onError(s.error());
  else if (App* a = app()) a->messageBox(s.error().text());
}

bool DirListBox::handleKey(const KeyEvent& k) {
  if (k.code == keys::Enter && k.shift == 0) {
    openHighlighted();
    return true;
  }
  return ListBox::handleKey(k);
}

void DirListBox::dblClick() {
  // Opened first, so an onDblClick handler finds path() already on the new directory if that
  // worked.
  openHighlighted();
  if (onDblClick) onDblClick();
}

std::string DirListBox::shownText(int i) const {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return {};
  const Entry& e = entries_[static_cast<size_t>(i)];
  // The indent stops at 8 blanks, so a directory 12 levels deep still leaves room for its name.
  return std::string(static_cast<size_t>(std::min(e.depth, 8)), ' ') + e.name;
}

// Row texts are full paths that all begin with "/", so letters are compared with the bare name.
// The view points into entries_ and lasts until the next setPath.
std::string_view DirListBox::matchText(int i) const {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return {};
  return entries_[static_cast<size_t>(i)].name;
}

// --- DriveListBox ------------------------------------------------------------------------

DriveListBox::DriveListBox(std::string name, const core::FileSystem& fs)
    : ListBox(std::move(name)), fs_(fs) {
  borderStyle = BorderStyle::none;
}

// Defined here because the header only declares Form, and unique_ptr needs the complete type to
// delete it. dropList_, declared last, is destroyed before the form that adopted it.
DriveListBox::~DriveListBox() = default;

std::string DriveListBox::driveOf(const std::string& path) const {
  std::string best = "/";
  for (int i = 0; i < listCount(); ++i) {
    const std::string& m = list(i);
    // The root is tested apart because pathUnder does not count other paths as under "/". With
    // "/", "/media" and "/media/disk", the path "/media/disk/a" gives "/media/disk".
    bool holds = m == "/" || core::pathUnder(path, m);
    if (holds && m.size() > best.size()) best = m;
  }
  return best;
}

void DriveListBox::refresh(const std::string& path) {
  // The rows come first, since driveOf searches them.
  setItems(fs_.mountPoints());
  drive_ = driveOf(path);
  if (int i = indexOf(drive_); i >= 0) placeIndex(i);
}

void DriveListBox::setDrive(const std::string& drive) {
  if (drive == drive_) return;
  int at = indexOf(drive);
  // A drive that is not among the rows is appended, so that the highlight can stand on it.
  if (at < 0) {
    addItem(drive);
    at = listCount() - 1;
  }
  // placeIndex and not setListIndex: indexChanged calls this method, and a loud move would enter
  // it again.
  placeIndex(at);
  drive_ = drive;
  raiseChange();
}

void DriveListBox::paint(Canvas& c) const {
  Rect r = screenRect();
  bool focus = hasFocus();
  Color fg = focus ? backColor : foreColor, bg = focus ? foreColor : backColor;
  c.fill(r, U' ', foreColor, backColor);
  // Two columns are kept free, a blank and the arrow: a control 20 wide shows 18 columns of the
  // drive.
  int room = std::max(0, r.w - 2);
  c.fill({r.x, r.y, room, 1}, U' ', fg, bg);
  // Mount points often share a long start (/media/user/...): their ends tell them apart.
  c.text(r.x, r.y, fitKeepingEnd(drive_, room), fg, bg);
  c.put(r.x + r.w - 1, r.y, box::ArrowDown, foreColor, backColor);
}

bool DriveListBox::handleKey(const KeyEvent& k) {
  // Tested before the base class, which turns down keys with Alt.
  if (k.code == keys::Down && (k.shift & shift::Alt)) {
    openDropDown();
    return true;
  }
  if (k.code == keys::PgUp || k.code == keys::PgDn) return false;
  return ListBox::handleKey(k);
}

bool DriveListBox::handleMouse(const MouseEvent& m, Point) {
  if (m.action != MouseEvent::Action::Press || m.button != 1) return false;
  openDropDown();
  return true;
}

bool DriveListBox::droppedDown() const {
  const App* a = app();
  // Asks the app which popup is open instead of keeping a flag, so a popup closed by other means
  // is not reported as open.
  return a && dropForm_ && a->popup() == dropForm_.get();
}

void DriveListBox::openDropDown() {
  App* a = app();
  if (!a || listCount() == 0) return;
  // Built at the first opening and reused; size, colours and rows are set again each time.
  if (!dropForm_) {
    dropForm_ = std::make_unique<Form>(*a, name() + ".DropDown");
    dropList_ = std::make_unique<ListBox>(name() + ".List");
    dropList_->keepEnds = true;
    dropForm_->adopt(*dropList_);
    // Enter chooses, Esc closes; a press moves the highlight and its release chooses.
    dropList_->onKeyDown = [this](int& code, int shiftState) {
      if (code == keys::Enter) choose(dropList_->listIndex());
      else if (code == keys::Esc || (code == keys::Up && (shiftState & shift::Alt))) dropForm_->hide();
    };
    dropList_->onMouseUp = [this](int button, int, int, int) {
      if (button == 1) choose(dropList_->listIndex());
    };
  }
  Rect r = screenRect();
  int rows = std::min(listCount(), 10);
  int h = rows + 2;
  int below = Screen::kHeight - (r.y + 1);
  // Below the control if it fits, else above. On a 25-row screen, a 12-row popup for a control at
  // row 20 has 4 rows below, so it starts at row 8.
  int y = h <= below ? r.y + 1 : std::max(0, r.y - h);
  // Fits on neither side: the larger one is taken and the popup shortened. On 20 rows with the
  // control at row 9, 10 rows are free below and 9 above, so it gets 10 rows from row 10.
  if (h > below && r.y < h) {
    h = std::max(below, r.y);
    y = h == below ? r.y + 1 : 0;
  }
  dropForm_->left = r.x;
  dropForm_->top = y;
  dropForm_->width = std::max(r.w, 4);
  dropForm_->height = h;
  dropForm_->backColor = backColor;
  dropForm_->foreColor = foreColor;
  dropList_->left = 0;
  dropList_->top = 0;
  dropList_->width = dropForm_->width;
  dropList_->height = h;
  dropList_->backColor = backColor;
  dropList_->foreColor = foreColor;
  dropList_->setItems(items());
  a->showPopup(*dropForm_);
  dropList_->setFocus();
  // Done after the height is set, so the scroll uses the real number of rows. dropList_ is a plain
  // ListBox, so moving its highlight leaves the drive alone until choose().
  if (int i = dropList_->indexOf(drive_); i >= 0) dropList_->setListIndex(i);
}

void DriveListBox::choose(int i) {
  // A copy, so the text stays valid if a Change handler opens the list again and replaces its
  // rows. The popup is hidden before setDrive, so that handler runs with it closed.
  std::string chosen = dropList_->list(i);
  dropForm_->hide();
  if (!chosen.empty()) setDrive(chosen);
}

}  // namespace daylo::tk
