// UTF-8: one character decoded or encoded.
#pragma once

#include <string>
#include <string_view>

namespace daylo::core {

// Length of the UTF-8 sequence at the start of `s` (not empty): > 0 when it is
// valid, with its code point in `cp`; 0 when `s` ends inside a sequence that is
// valid so far; -1 when the bytes are not valid UTF-8 (a stray continuation byte,
// overlong forms, surrogates, values past U+10FFFF).
int decodeUtf8(std::string_view s, char32_t& cp);

std::string encodeUtf8(char32_t cp);

}  // namespace daylo::core
