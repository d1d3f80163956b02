// A picture box: a rectangle with its own printed text (the printing model of
// forms), optionally bordered. It can take the focus.
#pragma once

#include "toolkit/control.h"
#include "toolkit/print_surface.h"

namespace daylo::tk {

class PictureBox : public Control {
 public:
  explicit PictureBox(std::string name) : Control(std::move(name)) {}

  int borderStyle = 0;  // 0 none, 1 a one-cell frame

  void print(std::string_view text, bool endLine = true);
  void printNumber(long long n, bool endLine = true);
  void cls();
  int currentX() const { return surface_.currentX; }
  int currentY() const { return surface_.currentY; }
  void setCurrentX(int x) { sync(); surface_.currentX = x; }
  void setCurrentY(int y) { sync(); surface_.currentY = y; }
  const PrintSurface& surface() const { return surface_; }

  // Copies what a new control-array element takes from the first one: position,
  // size, colours and settings (not the printed text); the copy starts invisible.
  void copyPropertiesFrom(const PictureBox& other);

  Rect clientRect() const override;
  bool canFocus() const override { return true; }
  void paint(Canvas& c) const override;

 private:
  void sync();
  PrintSurface surface_;
};

}  // namespace daylo::tk
