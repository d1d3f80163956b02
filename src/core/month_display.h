// What the other windows ask of the month view, so that they need not know it.
#pragma once

namespace daylo::core {

class MonthDisplay {
 public:
  virtual ~MonthDisplay() = default;
  // DrawMonth: CurMonth of CurYear into the day cells (a January recomputes the
  // holidays of CurYear first); the keyboard selection goes to today when shown.
  virtual void drawMonth() = 0;
  // PlaceSelection, as after Next and Back: nothing when today's month is shown or
  // a mouse is present, else cell 18 becomes the selection.
  virtual void placeSelection() = 0;
  // DrawMonth with the keyboard selection left where it is.
  virtual void redrawKeepingSelection() = 0;
};

}  // namespace daylo::core
