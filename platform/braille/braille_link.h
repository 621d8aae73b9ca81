// A refreshable Braille display reached through BRLTTY's BrlAPI server: the
// daemon drives the display (USB, Bluetooth, whatever its drivers know); we
// write cells and read the display's keys. The server is found by BrlAPI's
// own rules (BRLAPI_HOST, BRLAPI_AUTH, else the local socket and key file).
//
// Every call is made from the program thread. A call that fails because the
// server went away marks the link lost; the caller connects again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/front_end.h"

namespace morventa {

// One key of the display, as BRLTTY reports it, in the terms the console
// needs.
struct BrailleKeyPress {
  enum class Kind {
    kLineUp,     // a line-up key, a rocker or wheel turned up
    kLineDown,
    kPanLeft,    // the panning keys
    kPanRight,
    kLineStart,  // go to the start or the end of the line
    kLineEnd,
    kDots,       // a chord of the Braille keys: dots, maybe with the space bar
    kControl,    // a key of the display's keyboard that types a control code
    kSpecial,    // a function or cursor key of the display's keyboard
    kCharacter,  // a character of the display's keyboard (a Unicode code point)
  };
  Kind kind = Kind::kDots;
  int dots = 0;        // kDots: dot n as bit n - 1, dots 1 to 8
  bool space = false;  // kDots: the space bar held with the dots
  uint8_t control = 0;                  // kControl: 8, 9, 13 or 27
  SpecialKey special = SpecialKey::kF1;  // kSpecial
  char32_t code_point = 0;              // kCharacter
  bool operator==(const BrailleKeyPress&) const = default;
};

class BrailleLink {
 public:
  virtual ~BrailleLink() = default;
  // The display's width in cells (at least 1).
  virtual int cell_count() const = 0;
  // A descriptor that becomes readable when a key arrives or the server
  // goes away; -1 when there is none to watch.
  virtual int descriptor() const = 0;
  // Shows these cells (dot n as bit n - 1), one per cell from the first;
  // false when the server is gone.
  virtual bool Write(const std::vector<uint8_t>& cells) = 0;
  // One key waiting, without waiting for one. Keys BRLTTY reports that mean
  // nothing to the console are read past. Sets *lost when the server is gone.
  virtual std::optional<BrailleKeyPress> ReadKey(bool* lost) = 0;
};

// A connection to the server, the display taken for the seat; nothing when
// no server answers, it refuses us, or the display has no cells. Quick and
// silent when there is no server.
std::unique_ptr<BrailleLink> ConnectBrailleDisplay(const BrailleSeat& seat);

}  // namespace morventa
