#include "console/braille/braille_keyboard.h"

#include "console/braille/braille_text.h"

namespace morventa {
namespace {

constexpr uint8_t kSpaceBit = 64;

// The bit a key adds to the cell; 0 for keys that are not the cell's.
uint8_t ChordBit(char key) {
  switch (key) {
    case 'F': return 1;
    case 'D': return 2;
    case 'S': return 4;
    case 'J': return 8;
    case 'K': return 16;
    case 'L': return 32;
    case ' ': return kSpaceBit;
    default: return 0;
  }
}

}  // namespace

std::vector<int> BrailleKeyboard::SetMode(int mode) {
  if (mode > 2) mode = 1;
  std::vector<int> tones;
  if (mode <= 0) {
    mode = 0;
    chord_ = held_ = 0;
    ClearSigns();
    if (mode_ != 0) tones = {100};
  } else {
    tones = {800, mode == 1 ? 1600 : 400};
  }
  mode_ = mode;
  return tones;
}

bool BrailleKeyboard::KeyDown(char key, bool ctrl) {
  if (mode_ == 0 || ctrl) return false;
  const uint8_t bit = ChordBit(key);
  if (bit == 0) return false;
  chord_ |= bit;
  held_ |= bit;
  return true;
}

BrailleKeyboard::Release BrailleKeyboard::KeyUp(char key, bool ctrl) {
  Release release;
  if (mode_ == 0) return release;
  const bool letter = key >= 'A' && key <= 'Z';
  if (ctrl || !(letter || key == ' ')) {
    ClearSigns();
    return release;
  }
  release.handled = true;
  const uint8_t bit = ChordBit(key);
  // A key that went down before the mode was on, or with Ctrl, was never
  // part of a cell: its release must not type the cell of nothing.
  if (bit == 0 || (held_ & bit) == 0) return release;
  held_ &= static_cast<uint8_t>(~bit);
  if (held_ != 0) return release;
  const uint8_t chord = chord_;
  chord_ = 0;
  if (chord & kSpaceBit) {
    ClearSigns();
    const uint8_t dots = chord & 63;
    release.typed = dots == 0 ? uint8_t{' '} : static_cast<uint8_t>(CellTableChar(dots) & 31);
    return release;
  }
  const uint8_t c = CellTableChar(chord);
  release.typed = mode_ == 2 ? ApplySigns(c) : std::optional<uint8_t>(c);
  return release;
}

std::optional<uint8_t> BrailleKeyboard::ApplySigns(uint8_t c) {
  if (c == '\'') c = '.';
  if (c == 0xFB) c = '@';  // û
  if (number_mode_) {
    if (c >= 'a' && c <= 'i') c = static_cast<uint8_t>('1' + c - 'a');
    else if (c == 'j') c = '0';
    else if (c == '~') number_mode_ = false;
  }
  if ((capital_pending_ || capitals_locked_) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  if (c == '#') {
    number_mode_ = true;
    return std::nullopt;
  }
  if (c == '{') {
    if (capital_pending_) capitals_locked_ = true;
    capital_pending_ = true;
    return std::nullopt;
  }
  capital_pending_ = false;
  return c;
}

}  // namespace morventa
