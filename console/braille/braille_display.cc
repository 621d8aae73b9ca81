#include "console/braille/braille_display.h"

#include <utility>

#include "base/text_encoding.h"
#include "console/braille/braille_text.h"
#include "console/key_codes.h"

namespace morventa {
namespace {

constexpr int kDot7 = 64;
constexpr int kDot8 = 128;
constexpr int64_t kReconnectGapMs = 1000;

DisplayKeyBytes Plain(uint8_t byte) { return {false, byte}; }
DisplayKeyBytes Extended(uint8_t code) { return {true, code}; }

std::optional<DisplayKeyBytes> FromChord(int dots, bool space) {
  const int six = dots & 63;
  if (space) {
    if (six == 0) return Plain(' ');
    // Space with dots: the control character of the cell (dots 1-4, c, is Ctrl+C).
    return Plain(static_cast<uint8_t>(DisplayKeyChar(six) & 31));
  }
  switch (dots) {
    case kDot7: return Plain(kKeyBackspace);
    case kDot8: return Plain(kKeyEnter);
    case kDot7 | kDot8: return Plain(kKeyEscape);
    default: break;
  }
  if (six == 0) return std::nullopt;
  uint8_t c = DisplayKeyChar(six);
  // With other dots, dot 7 is the capital of eight-dot computer Braille;
  // dot 8 adds nothing.
  if ((dots & kDot7) != 0) {
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    else if (c >= 224 && c != 247) c = static_cast<uint8_t>(c - 32);
  }
  return Plain(c);
}

uint8_t SpecialCode(SpecialKey key) {
  switch (key) {
    case SpecialKey::kHome: return kKeyHome;
    case SpecialKey::kEnd: return kKeyEnd;
    case SpecialKey::kUp: return kKeyUp;
    case SpecialKey::kDown: return kKeyDown;
    case SpecialKey::kLeft: return kKeyLeft;
    case SpecialKey::kRight: return kKeyRight;
    case SpecialKey::kPageUp: return kKeyPageUp;
    case SpecialKey::kPageDown: return kKeyPageDown;
    case SpecialKey::kInsert: return kKeyInsert;
    case SpecialKey::kDelete: return kKeyDelete;
    case SpecialKey::kCancel: return 0;
    default: return static_cast<uint8_t>(kKeyF1 + (static_cast<int>(key) - static_cast<int>(SpecialKey::kF1)));
  }
}

}  // namespace

std::optional<DisplayKeyBytes> DisplayKeyToConsole(const BrailleKeyPress& key) {
  using Kind = BrailleKeyPress::Kind;
  switch (key.kind) {
    // The display shows one row and never pans: its panning keys, like its
    // line keys, move through the lines.
    case Kind::kLineUp:
    case Kind::kPanLeft: return Extended(kKeyUp);
    case Kind::kLineDown:
    case Kind::kPanRight: return Extended(kKeyDown);
    case Kind::kLineStart: return Extended(kKeyHome);
    case Kind::kLineEnd: return Extended(kKeyEnd);
    case Kind::kDots: return FromChord(key.dots, key.space);
    case Kind::kControl: return Plain(key.control);
    case Kind::kSpecial: {
      const uint8_t code = SpecialCode(key.special);
      if (code == 0) return std::nullopt;
      return Extended(code);
    }
    case Kind::kCharacter: {
      const int byte = AnsiFromCodePoint(key.code_point);
      // A lone 0 would be read as the start of an extended key.
      if (byte <= 0) return std::nullopt;
      return Plain(static_cast<uint8_t>(byte));
    }
  }
  return std::nullopt;
}

BrailleDisplay::BrailleDisplay(Connector connect, std::function<int64_t()> clock_ms)
    : connect_(std::move(connect)), clock_ms_(std::move(clock_ms)) {}

void BrailleDisplay::Open(const BrailleSeat& seat) {
  seat_ = seat;
  if (!connect_ || seat.kind == BrailleSeat::Kind::kNone) return;
  link_ = connect_(seat_);
  was_open_ = link_ != nullptr;
}

void BrailleDisplay::Lost() {
  link_.reset();
  shown_.clear();
  last_attempt_ms_ = clock_ms_ ? clock_ms_() : 0;
}

void BrailleDisplay::ShowRow(std::string_view ansi_row) {
  if (!link_) {
    // BRLTTY restarted (a new display plugged in, an upgrade): find it again,
    // without making every row written wait for a server that is not there.
    if (!was_open_ || !clock_ms_) return;
    const int64_t now = clock_ms_();
    if (now - last_attempt_ms_ < kReconnectGapMs) return;
    last_attempt_ms_ = now;
    link_ = connect_(seat_);
    if (!link_) return;
  }
  std::vector<uint8_t> cells = RowCells(ansi_row, link_->cell_count());
  if (cells == shown_) return;
  if (!link_->Write(cells)) {
    Lost();
    return;
  }
  shown_ = std::move(cells);
}

void BrailleDisplay::TakeKeys(const std::function<size_t()>& room,
                              const std::function<void(const DisplayKeyBytes&)>& put) {
  // An extended key needs two bytes; nothing is read that could not be kept.
  while (link_ && room() >= 2) {
    bool lost = false;
    const std::optional<BrailleKeyPress> key = link_->ReadKey(&lost);
    if (lost) {
      Lost();
      return;
    }
    if (!key) return;
    if (const std::optional<DisplayKeyBytes> bytes = DisplayKeyToConsole(*key)) put(*bytes);
  }
}

}  // namespace morventa
