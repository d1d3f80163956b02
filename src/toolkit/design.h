// A window's design table: each control's position and size in its container, its
// Tab order and colours, set in one go.
#pragma once

#include <span>

#include "toolkit/control.h"

namespace daylo::tk {

struct DesignRow {
  Control& c;
  int top, left, height, width, tabIndex;
  Color fore = colors::Black;
  Color back = colors::LightGrey;
};

inline void applyDesign(std::span<const DesignRow> rows) {
  for (const DesignRow& d : rows) {
    d.c.top = d.top;
    d.c.left = d.left;
    d.c.height = d.height;
    d.c.width = d.width;
    d.c.tabIndex = d.tabIndex;
    d.c.backColor = d.back;
    d.c.foreColor = d.fore;
  }
}

}  // namespace daylo::tk
