// The Linux console's mouse: the gpm daemon serves it, and only then does the
// console report the mouse to a program that asks for it.
#pragma once

#include <string>

namespace daylo::platform {

inline constexpr const char* kGpmSocket = "/dev/gpmctl";

// Whether the gpm daemon answers on its control socket (a connection is taken there).
bool gpmAnswers(const std::string& socketPath = kGpmSocket);

}  // namespace daylo::platform
