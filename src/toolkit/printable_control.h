// A control that has its own printed text: forms and picture boxes. Text printed
// on it goes to its inside, in ForeColor, and stays until Cls.
#pragma once

#include "toolkit/control.h"
#include "toolkit/print_surface.h"

namespace daylo::tk {

class PrintableControl : public Control {
 public:
  using Control::Control;

  // The background that printed text gets: none for BackColor (whatever it is
  // when the control is drawn), or a colour of its own, kept by what is printed.
  std::optional<Color> printBackColor;
  // The marks that printed text gets besides those of its colours, kept by what is
  // printed, as ForeColor.
  Marks printMarks = 0;

  void print(std::string_view text, bool endLine = true);
  void printNumber(long long n, bool endLine = true);
  void cls();
  int currentX() const { return surface_.currentX; }
  int currentY() const { return surface_.currentY; }
  void setCurrentX(int x) { sync(); surface_.currentX = x; }
  void setCurrentY(int y) { sync(); surface_.currentY = y; }
  const PrintSurface& surface() const { return surface_; }

 protected:
  // Sizes the printed text to the inside (what was printed stays where it fits).
  void sync();
  // Draws the printed text over the inside, on BackColor.
  void paintPrinted(Canvas& c) const;

 private:
  PrintSurface surface_;
};

}  // namespace daylo::tk
