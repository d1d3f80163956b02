// A printer for tests: records what was printed, and fails as it is told to.
#pragma once

#include <optional>
#include <string>

#include "core/printer.h"

namespace daylo::tk {

class HeadlessPrinter final : public core::Printer {
 public:
  // Everything sent, as bytes: line ends as CR LF, a new page as byte 12.
  std::string output;
  int pages = 0;     // new pages sent
  int documents = 0; // documents ended
  int calls = 0;     // print, newPage and endDoc calls

  // An error for every call from the `failFrom`-th on (0 = the first).
  std::optional<core::Error> failure;
  int failFrom = 0;
  bool noSystem = false;  // what noPrintingSystem() answers

  bool noPrintingSystem() const override { return noSystem; }

  core::Status print(std::string_view text, bool endLine = true) override {
    if (auto e = fails()) return *e;
    output.append(text);
    if (endLine) output += "\r\n";
    return {};
  }
  core::Status newPage() override {
    if (auto e = fails()) return *e;
    output += '\f';
    ++pages;
    return {};
  }
  core::Status endDoc() override {
    if (auto e = fails()) return *e;
    ++documents;
    return {};
  }

 private:
  std::optional<core::Error> fails() {
    int n = calls++;
    if (failure && n >= failFrom) return failure;
    return std::nullopt;
  }
};

}  // namespace daylo::tk
