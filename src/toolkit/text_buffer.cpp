/*
 * Keeps editable text by moving the gap to each edit and writing there; bytes inside the gap are
 * leftovers that readers skip. An edit only marks the joined copy stale, and str() rebuilds it on
 * demand.
 */
#include "toolkit/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace daylo::tk {

namespace {
constexpr std::size_t kLeastGap = 4096;
}

TextRef TextBuffer::ref() const {
  std::string_view all(bytes_);
  return TextRef(all.substr(0, gapStart_), all.substr(gapEnd_));
}

bool TextBuffer::equals(std::size_t pos, std::size_t n, std::string_view s) const {
  if (n != s.size() || pos + n > size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((*this)[pos + i] != s[i]) return false;
  return true;
}

void TextBuffer::assign(std::string s) {
  bytes_ = std::move(s);
  gapStart_ = gapEnd_ = bytes_.size();
  joined_.clear();
  joinedValid_ = false;
}

void TextBuffer::moveGap(std::size_t pos) {
  char* b = bytes_.data();
  // The gap at [5, 8) with pos 2 moves bytes 2 to 4 up to 5 to 7, leaving the gap at [2, 5);
  // memmove because a short gap makes the ranges overlap.
  if (pos < gapStart_) {
    std::size_t n = gapStart_ - pos;
    std::memmove(b + gapEnd_ - n, b + pos, n);
    gapStart_ -= n;
    gapEnd_ -= n;
  } else if (pos > gapStart_) {
    std::size_t n = pos - gapStart_;
    std::memmove(b + gapStart_, b + gapEnd_, n);
    gapStart_ += n;
    gapEnd_ += n;
  }
}

void TextBuffer::replace(std::size_t pos, std::size_t removed, std::string_view s) {
  moveGap(pos);
  // The removed bytes lie just after the gap, so widening it drops them uncopied; pos + removed
  // must not exceed size().
  gapEnd_ += removed;
  if (s.size() > gapEnd_ - gapStart_) {
    // A new gap of a quarter of the text at least, so that growing by typing moves
    // the text only now and then.
    std::size_t gap = s.size() + std::max(kLeastGap, size() / 4);
    std::string grown;
    grown.reserve(size() + gap);
    grown.append(bytes_, 0, gapStart_);
    grown.append(gap, '\0');
    grown.append(bytes_, gapEnd_, std::string::npos);
    gapEnd_ = gapStart_ + gap;
    bytes_ = std::move(grown);
  }
  if (!s.empty()) std::memcpy(bytes_.data() + gapStart_, s.data(), s.size());
  gapStart_ += s.size();
  joinedValid_ = false;
}

// The returned string changes under its holder at assign() or the first call after replace().
const std::string& TextBuffer::str() const {
  if (!joinedValid_) {
    joined_ = ref().substr(0, size());
    joinedValid_ = true;
  }
  return joined_;
}

}  // namespace daylo::tk
