// The printer object: lines of text, new pages and the end of a document, and
// PrintForm, a form's image as the screen shows it. Errors are values: 24 "Device
// timeout", 25 "Device fault" (the printer does not answer), 27 "Out of paper",
// others where they fit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace daylo::tk {

class Form;

// What a window shows when the printer does not answer (error 25).
inline constexpr std::string_view kPrinterNotResponding =
    "The printer is not responding.  Is it connected and turned on?";

class Printer {
 public:
  virtual ~Printer() = default;

  // Prints `text` (bytes as the screen shows them: UTF-8, any other byte as its
  // code page 437 glyph; CR, LF, TAB and form feed go to the printer as they are),
  // followed by a line end (CR LF) when `endLine`.
  virtual core::Status print(std::string_view text, bool endLine = true) = 0;
  // A form feed (character 12).
  virtual core::Status newPage() = 0;
  // Ends the document: what was printed is released to the printer.
  virtual core::Status endDoc() = 0;
};

// The form's image as the screen shows it, one UTF-8 line per row with trailing
// blanks left out: the form, its printed text and its visible controls (box
// glyphs as their Unicode characters), nothing of the forms around or over it.
std::vector<std::string> formImage(const Form& form);

// PrintForm: the form's image, one printed line per row. Stops at the first error.
core::Status printForm(Printer& printer, const Form& form);

}  // namespace daylo::tk
