// The PC character set (code page 437) as Unicode: glyphs for bytes that are not
// valid UTF-8, for control bytes, and the box-drawing characters of the toolkit.
#pragma once

#include "core/cp437.h"

namespace daylo::tk {

// The byte glyphs live in the core, which an export shares with the screen.
using core::cp437Glyph;

// Box drawing, single and double lines.
namespace box {
inline constexpr char32_t H = U'\u2500', V = U'\u2502', TL = U'\u250C', TR = U'\u2510',
                          BL = U'\u2514', BR = U'\u2518';
inline constexpr char32_t HH = U'\u2550', VV = U'\u2551', TLL = U'\u2554', TRR = U'\u2557',
                          BLL = U'\u255A', BRR = U'\u255D';
inline constexpr char32_t Shade = U'\u2591';  // byte 176, the desktop's fill
inline constexpr char32_t Block = U'\u2588';  // byte 219
inline constexpr char32_t ArrowUp = U'\u25B2', ArrowDown = U'\u25BC';  // bytes 30, 31
}  // namespace box

}  // namespace daylo::tk
