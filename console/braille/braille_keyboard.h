// The ordinary keyboard as a six-key Braille keyboard: F, D, S, J, K and L
// are dots 1 to 6 and the space bar is the space, pressed together as one
// cell. A cell becomes its character when the last of its keys is released,
// so the keyboard needs a front end that reports releases.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace morventa {

// One tone of a mode change: its frequency, sounded for kBrailleToneMs.
constexpr int kBrailleToneMs = 200;

class BrailleKeyboard {
 public:
  // 0 off, 1 plain cells, 2 with capital and number signs.
  int mode() const { return mode_; }

  // Sets the mode (above 2 counts as 1) and gives the tones that say so, in
  // order: off after another mode a low one; on, a middle one and then a
  // high one for the plain cells or a low one for the signs.
  std::vector<int> SetMode(int mode);
  // Ctrl+Alt+F11: the next mode, back to 1 after 2.
  std::vector<int> StepMode() { return SetMode(mode_ + 1); }

  // A key went down. key is the letter 'A'..'Z' of the key's place on the
  // keyboard, ' ' for the space bar, 0 for any other key. True when it is
  // one of the seven keys of a cell and the mode is on (it types nothing else).
  bool KeyDown(char key, bool ctrl);

  struct Release {
    bool handled = false;  // the key belongs to the Braille keyboard
    std::optional<uint8_t> typed;  // the character of a completed cell
  };
  // A key went up. A letter key that is not a dot is consumed; any other key,
  // or any key released with Ctrl, ends the capitals and the number.
  Release KeyUp(char key, bool ctrl);

 private:
  // The signs of mode 2: nothing when the cell was a sign that types nothing.
  std::optional<uint8_t> ApplySigns(uint8_t c);
  void ClearSigns() { capital_pending_ = capitals_locked_ = number_mode_ = false; }

  int mode_ = 0;
  uint8_t chord_ = 0;  // dots 1..6 as bits 0..5, the space as bit 6
  uint8_t held_ = 0;
  bool capital_pending_ = false;
  bool capitals_locked_ = false;
  bool number_mode_ = false;
};

}  // namespace morventa
