// The rules of the window and input commands that hold whatever desktop is
// there: how JANELA's pattern matches a title, how ACIONA names a key, and
// the accents DIGITA types with dead keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/desktop_control.h"

namespace morventa {

class Runtime;

// JANELA's pattern, upper-cased: a leading "*" anchors it at the start of
// the title, a final "*" at the end.
struct TitlePattern {
  std::string text;
  bool at_start = false;
  bool at_end = false;
};
TitlePattern ParseTitlePattern(std::string_view pattern);
// Whether a title (Windows-1252) matches, compared after UpperText.
bool TitleMatches(const TitlePattern& pattern, std::string_view title);

// A key for ACIONA: a virtual-key code, or a character's own key for the
// characters that name no virtual key; with the modifiers asked for.
struct KeyCombination {
  int virtual_key = 0;     // 0: the key of `character`
  char32_t character = 0;
  KeyModifiers mods;
};
// ACIONA's value of two or more characters: "CTRL+", "SHIFT+" and "ALT+" in
// that order, each at most once, then a key name, one character or "#" and a
// virtual-key code. None for anything else.
std::optional<KeyCombination> ParseKeyCombination(std::string_view value);

// The accent and unaccented letter of an accented Windows-1252 letter.
struct AccentedLetter {
  Accent accent = Accent::kNone;
  unsigned char base = 0;
};
AccentedLetter DeadKeyOf(unsigned char byte);

// Our own window on the desktop, as HANDLE gives it: the console's window
// (0 on Wayland), else the terminal's window (WINDOWID, or the window in
// front as the program started), else 0.
unsigned long OwnWindowId(Runtime& rt);

}  // namespace morventa
