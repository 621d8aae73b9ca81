#include "base/wave_image.h"

#include <cstring>

#include "base/byte_order.h"

namespace morventa {

void BuildWaveHeader(uint8_t* image, uint32_t data_length) {
  std::memcpy(image, "RIFF", 4);
  StoreLe(image + 4, data_length + 36, 4);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  StoreLe(image + 16, 16, 4);
  StoreLe(image + 20, 1, 2);         // PCM
  StoreLe(image + 22, 1, 2);         // mono
  StoreLe(image + 24, kImageRate, 4);
  StoreLe(image + 28, kImageRate, 4);  // bytes per second
  StoreLe(image + 32, 1, 2);         // block align
  StoreLe(image + 34, 8, 2);         // bits
  std::memcpy(image + 36, "data", 4);
  StoreLe(image + 40, data_length, 4);
}

}  // namespace morventa
