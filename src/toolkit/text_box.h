// A text box: one line, or many lines wrapped at word boundaries inside its width,
// with an optional vertical scroll bar in its right column.
//
// The text is bytes, kept as given; a character is a valid UTF-8 sequence, a byte
// that is not (shown as its code page 437 glyph), or a line break (CR LF, CR or LF)
// in a multi-line box. The caret and the selection always stand between characters;
// SelStart and SelLength are byte offsets. A TAB shows as blanks to the next multiple
// of 8 columns; a line break ends its row; no control byte reaches the screen.
//
// Keys: characters type over the selection; Enter inserts CR LF in a multi-line box
// (a one-line box leaves Enter to its KeyDown handler and the form); Backspace,
// Delete; Left/Right (Ctrl: by words), Up/Down, Home/End, PgUp/PgDn, Ctrl+Home/End
// move, with Shift they select; Ctrl+Ins copies, Shift+Del cuts, Shift+Ins pastes,
// through App::clipboard, which all text boxes share. Tab moves the focus as
// anywhere. A terminal paste is inserted whole, its line breaks as CR LF; a one-line
// box takes it up to its first line break. A locked box keeps its text but its caret,
// selection and copy work. Every change of the text raises Change.
//
// The mouse: a press places the caret (Shift+press selects to it), a drag selects,
// a double click selects a word; the scroll bar scrolls by a row at its arrows, by
// a page on its track, and follows a drag of its thumb; the wheel scrolls by rows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/border_style.h"
#include "toolkit/control.h"
#include "toolkit/text_buffer.h"
#include "toolkit/text_layout.h"

namespace daylo::tk {

class TextBox : public Control {
 public:
  explicit TextBox(std::string name, bool multiLine = false);

  bool multiLine() const { return multiLine_; }
  bool scrollBar = false;  // vertical scroll bar in the right column (multi-line)
  bool locked = false;     // read-only: caret, selection and copy still work
  // none or single
  BorderStyle borderStyle = BorderStyle::none;
  // The most bytes the user may make the text (0: no limit). Typing or a paste that
  // would make it longer is refused whole and raises onTooLong; the program's own
  // setText and setSelText are not limited.
  std::size_t maxLength = 0;
  std::function<void()> onTooLong;

  // The text in one piece (joined from the box's buffer when it changed since).
  const std::string& text() const { return text_.str(); }
  // Raises Change when it differs; caret at 0, no selection, scrolled to the top.
  void setText(std::string t);

  std::size_t selStart() const;  // byte offset of the caret / selection start
  void setSelStart(std::size_t pos);  // moves the caret there; no selection
  std::size_t selLength() const;      // bytes
  void setSelLength(std::size_t n);   // selects from SelStart, the caret at the end
  std::string selText() const;
  // Replaces the selection (inserts at the caret), the caret after it; raises Change
  // when the text changed.
  void setSelText(std::string_view s);

  // Where the caret is (a byte offset; the selection runs from the anchor to it),
  // and the first row shown.
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  int topRow() const;
  void setTopRow(int row);  // scrolls, leaving the caret where it is
  int rowCount() const;     // rows of the text laid out at the current width

  bool canFocus() const override { return true; }
  bool handleKey(const KeyEvent& k) override;
  bool handleMouse(const MouseEvent& m, Point local) override;
  bool handlePaste(std::string_view text) override;
  std::optional<Point> cursor() const override;
  void paint(Canvas& c) const override;

 private:
  struct Area {
    Rect text;    // screen cells of the text
    Rect scroll;  // the scroll bar's column (empty when none)
  };
  enum class Drag { None, Text, Thumb };

  Area area() const;
  int textColumns() const;
  int visibleRows() const;
  void layout() const;  // lays the text out again when the width changed
  WrappedText::TextRow rowAt(int i) const;
  int rowOfCaret() const;
  int columnOf(int row, std::size_t pos) const;
  std::size_t offsetAt(int row, int column) const;
  std::size_t rowEndForCaret(int row) const;
  std::size_t offsetAtScreen(Point p) const;  // the caret position for a mouse point

  std::size_t nextPos(std::size_t p) const;
  std::size_t prevPos(std::size_t p) const;
  std::size_t snap(std::size_t p) const;
  std::size_t wordLeft(std::size_t p) const;
  std::size_t wordRight(std::size_t p) const;
  void selectWordAt(std::size_t p);

  // Replaces bytes [pos, pos + removed) by `s`, the caret after it; raises Change.
  void replace(std::size_t pos, std::size_t removed, std::string_view s);
  bool insertTyped(std::string_view s);
  void copySelection() const;  // to App::clipboard, when something is selected
  void deleteSelection();
  void moveCaret(std::size_t pos, bool extend);
  void showCaret();
  std::string pastable(std::string_view s) const;
  void scrollBarPress(int y, Rect bar);
  void thumbDrag(int y, Rect bar);
  int thumbRow(Rect bar) const;

  bool multiLine_;
  TextBuffer text_;
  std::size_t caret_ = 0, anchor_ = 0;
  mutable int topRow_ = 0;  // first row shown (multi-line); kept in range by layout()
  int leftCol_ = 0;         // first column shown (one line)
  // One line: a character start at or left of the first column shown, and its
  // column, with the text before it as it was when it was found. Columns are
  // counted from there, so that a key typed into a long line costs what is shown,
  // not the whole line.
  mutable std::size_t edgePos_ = 0;
  mutable int edgeCol_ = 0;
  int lineColumn(std::size_t pos) const;  // the column of `pos`, a character start
  void followEdge() const;                // the edge to the last start at or before leftCol_
  int goalCol_ = -1;        // the column Up and Down keep to; -1: the caret's
  Drag drag_ = Drag::None;
  mutable WrappedText wrap_;
  mutable bool laidOut_ = false;
};

}  // namespace daylo::tk
