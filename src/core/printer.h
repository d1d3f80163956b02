// The printer the windows print on: lines of text, new pages and the end of a
// document. Errors are values: 24 "Device timeout", 25 "Device fault" (the printer
// does not answer), 27 "Out of paper", others where they fit.
#pragma once

#include <string_view>

#include "core/errors.h"

namespace daylo::core {

// What a window shows when the printer does not answer (error 25).
inline constexpr std::string_view kPrinterNotResponding =
    "The printer is not responding.  Is it connected and turned on?";
// The line the month view adds when no printing system answered at all.
inline constexpr std::string_view kNothingReachesAPrinter =
    "Nothing could reach a printer: `daylo --month` writes the month as text.";

class Printer {
 public:
  virtual ~Printer() = default;

  // Prints `text` (bytes as the screen shows them: UTF-8, any other byte as its
  // code page 437 glyph; CR, LF, TAB and form feed go to the printer as they are),
  // followed by a line end (CR LF) when `endLine`.
  virtual Status print(std::string_view text, bool endLine = true) = 0;
  // A form feed (character 12).
  virtual Status newPage() = 0;
  // Ends the document: what was printed is released to the printer.
  virtual Status endDoc() = 0;
  // Whether the last failure came from there being no printing system to talk to
  // at all (none installed, no scheduler running), rather than from a printer.
  virtual bool noPrintingSystem() const { return false; }
};

}  // namespace daylo::core
