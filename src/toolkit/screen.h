// The 80 by 25 screen as plain data: what the backends show.
#pragma once

#include <array>

#include "toolkit/cell.h"

namespace daylo::tk {

class Screen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;

  const Cell& at(int x, int y) const { return cells_[y * kWidth + x]; }
  Cell& at(int x, int y) { return cells_[y * kWidth + x]; }
  void fill(const Cell& c) { cells_.fill(c); }

  bool operator==(const Screen&) const = default;

 private:
  std::array<Cell, kWidth * kHeight> cells_{};
};

}  // namespace daylo::tk
