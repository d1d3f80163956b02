// The bytes of a text box: one buffer with a gap where the last edit was, so that
// typing in one place moves nothing but what it changes, however long the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "toolkit/text_layout.h"

namespace daylo::tk {

class TextBuffer {
 public:
  std::size_t size() const { return bytes_.size() - (gapEnd_ - gapStart_); }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return i < gapStart_ ? bytes_[i] : bytes_[i + gapEnd_ - gapStart_]; }
  // The text as the two pieces on both sides of the gap.
  TextRef ref() const;
  std::string substr(std::size_t pos, std::size_t n) const { return ref().substr(pos, n); }
  bool equals(std::size_t pos, std::size_t n, std::string_view s) const;

  void assign(std::string s);
  // Bytes [pos, pos + removed) replaced by `s`.
  void replace(std::size_t pos, std::size_t removed, std::string_view s);

  // The whole text in one string, joined when it is asked for after a change.
  const std::string& str() const;

 private:
  void moveGap(std::size_t pos);

  std::string bytes_;
  std::size_t gapStart_ = 0, gapEnd_ = 0;
  mutable std::string joined_;
  mutable bool joinedValid_ = true;
};

}  // namespace daylo::tk
