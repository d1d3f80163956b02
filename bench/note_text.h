// The text of a long note for the benchmarks: words (some of more than one byte),
// with a CR LF after about every 300 bytes unless it is to be one line.
#pragma once

#include <cstddef>
#include <string>

namespace daylo::bench {

inline std::string noteText(std::size_t size, bool oneLine = false) {
  static const char* kWords[] = {"Dentist", "at", "3pm,", "then", "the", "bank", "and", "Grüße", "an", "Anna."};
  std::string s;
  std::size_t sinceBreak = 0;
  for (int i = 0; s.size() < size; ++i) {
    std::string w = kWords[i % 10];
    s += w;
    sinceBreak += w.size() + 1;
    if (!oneLine && sinceBreak > 300) {
      s += "\r\n";
      sinceBreak = 0;
    } else {
      s += ' ';
    }
  }
  s.resize(size);
  return s;
}

}  // namespace daylo::bench
