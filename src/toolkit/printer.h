// PrintForm: a form's image as the screen shows it, on the printer.
#pragma once

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/printer.h"

namespace daylo::tk {

class Form;

// The form's image as the screen shows it, one UTF-8 line per row with trailing
// blanks left out: the form, its printed text and its visible controls (box
// glyphs as their Unicode characters), nothing of the forms around or over it.
std::vector<std::string> formImage(const Form& form);

// PrintForm: the form's image, one printed line per row. Stops at the first error.
core::Status printForm(core::Printer& printer, const Form& form);

}  // namespace daylo::tk
