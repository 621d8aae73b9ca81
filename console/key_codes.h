// The console's key vocabulary: the bytes a key puts in the key queue. A
// plain key is one byte; a function or cursor key is the byte 0 followed by
// one of the extended codes below.
#pragma once

#include <cstdint>

namespace morventa {

// The codes after the 0 of F1 to F12 run from 59 to 70.
constexpr uint8_t kKeyF1 = 59;
constexpr uint8_t kKeyF12 = 70;

// F1 to F12 without Ctrl, Shift or Alt.
inline bool IsFunctionKey(uint8_t code) { return code >= kKeyF1 && code <= kKeyF12; }

}  // namespace morventa
