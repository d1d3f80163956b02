// Helpers of the terminal probes: bytes shown as hex, so that a test reads exactly
// what arrived.
#pragma once

#include <cstdio>
#include <string>

namespace daylo::probe {

inline std::string hexOf(const std::string& s) {
  std::string hex;
  for (unsigned char c : s) {
    char h[4];
    std::snprintf(h, sizeof h, "%02x", c);
    hex += h;
  }
  return hex;
}

}  // namespace daylo::probe
