// Running the reference scripts of tests/data, which compute what the tests check
// against with Python's standard library.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace daylo::test {

inline std::filesystem::path testData() {
  if (const char* dir = std::getenv("DAYLO_TEST_DATA")) return dir;
  return std::filesystem::path(__FILE__).parent_path() / "data";
}

// The standard output of `python3 tests/data/<script> <args>`; empty when it could
// not run or failed.
inline std::string runReference(std::string_view script, std::string_view args = {}) {
  std::string cmd = "python3 '" + (testData() / script).string() + "' " + std::string(args);
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string text;
  char buf[1 << 16];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  if (pclose(p) != 0) return {};
  return text;
}

}  // namespace daylo::test
