// List boxes: a list of text rows with a highlight (ListIndex), List(i) and
// ListCount, and the three lists of the file system: files of a directory, the
// directories on a path, and the drives (mount points).
//
// The highlight moves by keys (arrows, PgUp, PgDn, Home, End; a letter goes to the
// next row whose name begins with it) and by the mouse: a press or a drag selects
// the row under the pointer in the list's own mouse handler, so the Click raised
// at the release sees the row already highlighted. A move by key raises Click
// after the move, as setting ListIndex does; so does a drag released outside the
// list. The wheel and the scroll bar in the right edge of the frame scroll.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/file_system.h"
#include "toolkit/border_style.h"
#include "toolkit/control.h"

namespace daylo::tk {

class Form;

class ListBox : public Control {
 public:
  explicit ListBox(std::string name) : Control(std::move(name)) {}

  // none or single (the frame holds the scroll bar)
  BorderStyle borderStyle = BorderStyle::single;
  // A row wider than the list shows "…" and its end instead of its start (paths).
  bool keepEnds = false;

  int listCount() const { return static_cast<int>(items_.size()); }
  // List(i): the text of row i; empty when there is no such row.
  const std::string& list(int i) const;
  // ListIndex: the highlighted row, -1 for none.
  int listIndex() const { return listIndex_; }
  // Moves the highlight (scrolled into view); raises Click when it moved.
  void setListIndex(int i);
  // The first row shown.
  int topIndex() const { return top_; }
  void setTopIndex(int i);

  void clear();
  void addItem(std::string item);
  // The rows replaced, no row highlighted, scrolled to the top; raises nothing.
  void setItems(std::vector<std::string> items);

  // Rows shown at once.
  int visibleRows() const;
  // The first row whose text is `item`, -1 for none.
  int indexOf(std::string_view item) const;

  bool canFocus() const override { return true; }
  Rect clientRect() const override;
  void paint(Canvas& c) const override;
  bool handleKey(const KeyEvent& k) override;
  bool handleMouse(const MouseEvent& m, Point local) override;

 protected:
  // What row i shows (a directory list indents it).
  virtual std::string shownText(int i) const { return list(i); }
  // The name a typed letter is compared with.
  virtual std::string_view matchText(int i) const { return list(i); }
  // Runs when the user or the program moved the highlight, before Click.
  virtual void indexChanged() {}
  const std::vector<std::string>& items() const { return items_; }
  // The highlight set without Click (a list filled by the program).
  void placeIndex(int i);
  void scrollIntoView();
  bool scrollBarShown() const;

 private:
  int rowIndexAt(Point local) const;
  bool typeAhead(std::string_view text);
  void scrollBarPress(int y);
  int thumbOffset() const;
  void highlightByMouse(int i);

  std::vector<std::string> items_;
  int listIndex_ = -1;
  int top_ = 0;
  bool movedByMouse_ = false;  // a press or drag moved the highlight
};

// The names of `names` sorted by the user's locale (strcoll), ties by their bytes.
void sortByLocale(std::vector<std::string>& names);

// The files of a directory (not its subdirectories) that match the pattern, sorted;
// names beginning with "." are left out. The pattern is a shell pattern, several
// separated by ";"; "*.*" means every file, names without a dot too.
class FileListBox : public ListBox {
 public:
  FileListBox(std::string name, const core::FileSystem& fs) : ListBox(std::move(name)), fs_(fs) {}

  const std::string& path() const { return path_; }
  // Lists the directory: no file highlighted; raises Change when the path changed.
  // A directory that cannot be read leaves path and list as they were.
  core::Status setPath(const std::string& path);
  const std::string& pattern() const { return pattern_; }
  void setPattern(std::string pattern);
  // Reads the directory again.
  core::Status refresh();
  // The highlighted file's name, empty when none is.
  std::string fileName() const { return list(listIndex()); }

  static bool matches(std::string_view pattern, const std::string& name);

 private:
  const core::FileSystem& fs_;
  std::string path_;
  std::string pattern_ = "*.*";
};

// The directories on a path: its ancestors from the root down, the directory
// itself, then ".." (below the root) and its subdirectories, sorted, indented by
// depth. List(i) is the full path of row i. Enter or a double click opens the
// highlighted directory; a failure to open one goes to onError (a message box with
// the system's text when it is empty) and the list stays on the last good path.
class DirListBox : public ListBox {
 public:
  DirListBox(std::string name, const core::FileSystem& fs) : ListBox(std::move(name)), fs_(fs) {}

  const std::string& path() const { return path_; }
  // Path: made absolute against the current path, listed; the highlight on the
  // directory itself; raises Change when the path changed.
  core::Status setPath(const std::string& path);
  // Opens the highlighted directory (Enter, double click).
  void openHighlighted();
  std::function<void(const core::Error&)> onError;

  bool handleKey(const KeyEvent& k) override;
  void dblClick() override;

 protected:
  std::string shownText(int i) const override;
  std::string_view matchText(int i) const override;

 private:
  struct Entry {
    std::string name;
    int depth = 0;
  };
  const core::FileSystem& fs_;
  std::string path_;
  std::vector<Entry> entries_;
};

// The drives: the mount points of the file system, one row high, showing the
// current one. Up and Down (and Home, End, a letter) change the drive at once;
// Alt+Down or a click opens the whole list as a drop-down above the other controls
// (Enter or a click there chooses, Esc or a press outside closes it). Setting
// Drive raises Change when it changes.
class DriveListBox : public ListBox {
 public:
  DriveListBox(std::string name, const core::FileSystem& fs);
  ~DriveListBox() override;

  const std::string& drive() const { return drive_; }
  void setDrive(const std::string& drive);
  // Reads the mount points again; the drive becomes the one holding `path`, with
  // no Change (the list's first filling).
  void refresh(const std::string& path);
  // The mount point that holds `path`: the longest one that is a prefix of it.
  std::string driveOf(const std::string& path) const;

  void openDropDown();
  bool droppedDown() const;

  void paint(Canvas& c) const override;
  bool handleKey(const KeyEvent& k) override;
  bool handleMouse(const MouseEvent& m, Point local) override;

 protected:
  void indexChanged() override { setDrive(list(listIndex())); }

 private:
  void choose(int i);

  const core::FileSystem& fs_;
  std::string drive_;
  std::unique_ptr<Form> dropForm_;
  std::unique_ptr<ListBox> dropList_;
};

}  // namespace daylo::tk
