// The 16 colours of the PC text palette.
#pragma once

#include <cstdint>

namespace daylo::tk {

using Color = std::uint8_t;  // 0-15

namespace colors {
inline constexpr Color Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5,
                       Brown = 6, LightGrey = 7, DarkGrey = 8, LightBlue = 9,
                       LightGreen = 10, LightCyan = 11, LightRed = 12,
                       LightMagenta = 13, Yellow = 14, White = 15;
}  // namespace colors

}  // namespace daylo::tk
