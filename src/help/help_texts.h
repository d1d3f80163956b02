// The fixed texts of the two help windows, one entry a printed line.
#pragma once

#include <span>
#include <string_view>

namespace daylo::help {

// The month view's help: 23 lines, the second one empty.
std::span<const std::string_view> monthHelpLines();
// The notepad's help: 16 lines.
std::span<const std::string_view> notepadHelpLines();

}  // namespace daylo::help
