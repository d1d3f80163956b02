// The PC character set (code page 437) as Unicode: what a byte that is not valid
// UTF-8, or a control byte, shows as on the screen and in an export.
#pragma once

#include <cstdint>

namespace daylo::core {

// The glyph of a byte in code page 437; 0x00-0x1F and 0x7F are the PC's picture
// glyphs (0x01 a smiling face, 0x0D a note...), 0x00 a blank.
char32_t cp437Glyph(std::uint8_t byte);

}  // namespace daylo::core
