// Little-endian numbers in the files and images we read and write (RIFF/WAVE,
// BMP), whatever the machine's own order.
#pragma once

#include <cstdint>

namespace morventa {

inline uint16_t LoadLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
// The low size bytes of value, lowest first.
inline void StoreLe(uint8_t* at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace morventa
