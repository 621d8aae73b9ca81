// The window and synthetic input commands: JANELA, DIGITA, ACIONA, CLICA,
// CAPTURA and HANDLE. They act on the desktop around the console; with no X
// display (a bare terminal, a Wayland desktop) JANELA finds no window and
// the others do nothing, so a script written for the desktop still runs.
#include "commands/window_commands.h"

#include <array>
#include <span>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"

namespace morventa {
namespace {

// The pause after each character typed, and after each key of CAPTURA CAMPO.
constexpr int kTypingPauseMs = 100;
// ACIONA's pause after a single character's key.
constexpr int kCharacterKeyPauseMs = 1;
// How long JANELA NORMAL and MAXIMIZA wait for the window manager to bring
// the window to the front, so that the next DIGITA reaches it.
constexpr int kActivationWaitMs = 1000;
constexpr int kActivationStepMs = 20;
// The longest titles JANELA compares and CAPTURA reads.
constexpr size_t kMatchedTitleChars = 143;
constexpr size_t kCapturedTitleChars = 254;
// CAPTURA CAMPO reads up to 255 characters of the clipboard.
constexpr size_t kFieldRoom = 256;

constexpr int kVirtualEnter = 13;
constexpr int kVirtualEnd = 35;
constexpr int kVirtualHome = 36;
constexpr int kVirtualInsert = 45;
constexpr int kVirtualDelete = 46;

// The first word of an argument, up to the first blank, and the rest trimmed.
std::string_view TakeWord(std::string_view& args) {
  args = TrimView(args);
  size_t end = 0;
  while (end < args.size() && static_cast<unsigned char>(args[end]) > 32) ++end;
  const std::string_view word = args.substr(0, end);
  args = TrimView(args.substr(end));
  return word;
}

// Types Windows-1252 text into the window in front, pausing after each
// character so that the program there keeps up.
void TypeText(Runtime& rt, std::string_view text, int pause_ms) {
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 32) {
      // Control characters as the Ctrl combinations that type them (13 is
      // Ctrl+M): Tab is typed as Ctrl+I, as a terminal reads it.
      const auto key = static_cast<char32_t>(c + 64);
      rt.windows.PressCharacterKey(key >= 'A' && key <= 'Z' ? key + 32 : key, {.ctrl = true});
    } else if (c == 127) {
      rt.windows.PressKey(kVirtualDelete, {});
    } else {
      const char32_t ch = CodePointFromAnsi(c);
      const AccentedLetter accented = DeadKeyOf(c);
      // The five bytes the code page leaves undefined have no character: a blank.
      rt.windows.TypeCharacter(ch >= 0x80 && ch < 0xA0 ? U' ' : ch, accented.accent,
                               CodePointFromAnsi(accented.base));
    }
    rt.console.DelayMs(pause_ms);
  }
}

// JANELA's actions.
struct WindowActionWord {
  std::string_view word;
  WindowAction action;
};
constexpr WindowActionWord kWindowActions[] = {
    {"FECHA", WindowAction::kClose},
    {"NORMAL", WindowAction::kNormal},
    {"MAXIMIZA", WindowAction::kMaximise},
    {"MINIMIZA", WindowAction::kMinimise},
};

bool JanelaCommand(Runtime& rt, std::string_view args) {
  rt.operation_status = 0;
  if (TrimView(args).empty()) return false;
  const std::string word = UpperText(TakeWord(args));
  const WindowActionWord* action = nullptr;
  for (const auto& a : kWindowActions) {
    if (a.word == word) action = &a;
  }
  // A misspelt action is a fault of the script whether a window matches or not.
  if (!action) return false;
  std::string pattern_text;
  if (!EvaluateValue(rt, args, pattern_text)) return false;
  const TitlePattern pattern = ParseTitlePattern(pattern_text);
  unsigned long window = 0;
  for (const auto& w : rt.windows.TopLevelWindows(kMatchedTitleChars)) {
    if (TitleMatches(pattern, w.title)) {
      window = w.id;
      break;
    }
  }
  if (window == 0) {
    rt.operation_status = 1;
    return true;
  }
  rt.windows.Act(window, action->action);
  if (action->action == WindowAction::kNormal || action->action == WindowAction::kMaximise) {
    for (int waited = 0; waited < kActivationWaitMs && rt.windows.ActiveWindow() != window;
         waited += kActivationStepMs) {
      rt.console.DelayMs(kActivationStepMs);
    }
  }
  return true;
}

bool DigitaCommand(Runtime& rt, std::string_view args) {
  const bool no_enter = TakeQuietSuffix(args);
  std::string text;
  if (!EvaluateValue(rt, args, text) || !args.empty()) return false;
  TypeText(rt, text, kTypingPauseMs);
  if (!no_enter) {
    rt.windows.PressKey(kVirtualEnter, {});
    rt.console.DelayMs(kTypingPauseMs);
  }
  return true;
}

bool AcionaCommand(Runtime& rt, std::string_view args) {
  std::string value;
  if (!EvaluateValue(rt, args, value) || value.empty() || !args.empty()) return false;
  if (value.size() == 1) {
    const auto c = static_cast<unsigned char>(value[0]);
    if (c >= 32 && c < 127) {
      // The character's key with the modifiers it needs: "A" gives A, "?"
      // gives ?, as the script wrote them.
      rt.windows.PressCharacterKey(c, {});
      rt.console.DelayMs(kCharacterKeyPauseMs);
    } else {
      TypeText(rt, value, kCharacterKeyPauseMs);
    }
    return true;
  }
  const auto key = ParseKeyCombination(value);
  if (!key) return false;
  if (key->virtual_key != 0) {
    rt.windows.PressKey(key->virtual_key, key->mods);
  } else {
    rt.windows.PressCharacterKey(key->character, key->mods);
  }
  rt.console.DelayMs(kTypingPauseMs);
  return true;
}

bool ClicaCommand(Runtime& rt, std::string_view args) {
  args = TrimView(args);
  int clicks = 1;
  if (StartsWithUpper(args, "DUPLO")) {
    clicks = 2;
    args.remove_prefix(5);
  } else if (StartsWithUpper(args, "NULO")) {
    clicks = 0;
    args.remove_prefix(4);
  }
  args = TrimView(args);
  const bool screen = StartsWithUpper(args, "TELA");
  if (screen) args = TrimView(args.substr(4));
  int32_t x = 0, y = 0;
  if (!EvaluateInteger(rt, args, x)) return false;
  args = TrimView(args);
  if (!args.empty() && args[0] == ',') args = TrimView(args.substr(1));
  if (!EvaluateInteger(rt, args, y)) return false;
  // The origin of window coordinates is the window in front's left edge
  // inside its frame and 4 pixels below its top, as LE MOUSE reads them.
  int origin_x = 0, origin_y = 0;
  if (!screen) {
    if (const auto frame = rt.desktop.ActiveWindowFrame()) {
      origin_x = frame->left + frame->border;
      origin_y = frame->top + 4;
    }
  }
  rt.windows.MovePointer(origin_x + x, origin_y + y);
  if (clicks > 0) rt.windows.Click(clicks);
  // Something after y is a fault even though the click is done.
  return args.empty();
}

// What CAPTURA reads for its word; empty text for a word it does not know.
std::string CapturedText(Runtime& rt, std::string_view word) {
  if (word == "TITULO" || word == Ansi("TÍTULO") || word == "ATIVA") {
    return rt.desktop.ActiveWindowTitle(kCapturedTitleChars);
  }
  if (word == "FOCO") {
    // The text of our own window while it has the keyboard: its title.
    const unsigned long own = OwnWindowId(rt);
    if (own == 0 || !rt.desktop.WindowInFront(own)) return {};
    return rt.desktop.ActiveWindowTitle(kCapturedTitleChars);
  }
  if (word == "CAMPO") {
    // The field's text selected and copied as a user would, then read back
    // from the clipboard.
    rt.windows.PressKey(kVirtualHome, {});
    rt.console.DelayMs(kTypingPauseMs);
    rt.windows.PressKey(kVirtualEnd, {.shift = true});
    rt.console.DelayMs(kTypingPauseMs);
    rt.windows.PressKey(kVirtualInsert, {.ctrl = true});
    rt.console.DelayMs(kTypingPauseMs);
    return rt.console.ClipboardGet(kFieldRoom);
  }
  return {};
}

bool CapturaCommand(Runtime& rt, std::string_view args) {
  const std::string word = UpperText(TakeWord(args));
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  // Without a desktop we may act on (none, or Wayland) nothing is read
  // either: the clipboard's old text is not the field's.
  rt.interp.variables.Slot(*variable) = rt.windows.Reachable() ? CapturedText(rt, word) : std::string();
  return true;
}

bool HandleCommand(Runtime& rt, std::string_view args) {
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  rt.interp.variables.Slot(*variable) = DecimalText(static_cast<int64_t>(OwnWindowId(rt)));
  return true;
}

// ACIONA's key names and their virtual-key codes.
struct KeyName {
  std::string_view name;
  int virtual_key;
};
constexpr KeyName kKeyNames[] = {
    {"UP", 38},      {"DOWN", 40},   {"LEFT", 37},     {"RIGHT", 39},   {"ESCAPE", 27},
    {"ESC", 27},     {"ENTER", 13},  {"RETURN", 13},   {"BACKSPACE", 8}, {"TAB", 9},
    {"INS", 45},     {"HOME", 36},   {"DEL", 46},      {"DELETE", 46},  {"END", 35},
    {"PAGEUP", 33},  {"PRIOR", 33},  {"PAGEDN", 34},   {"NEXT", 34},    {"SNAPSHOT", 44},
    {"F1", 112},     {"F2", 113},    {"F3", 114},      {"F4", 115},     {"F5", 116},
    {"F6", 117},     {"F7", 118},    {"F8", 119},      {"F9", 120},     {"F10", 121},
    {"F11", 122},    {"F12", 123},
};

constexpr Command kWindowCommands[] = {
    {"JANELA", JanelaCommand},   {"DIGITA", DigitaCommand},   {"ACIONA", AcionaCommand},
    {"CLICA", ClicaCommand},     {"CAPTURA", CapturaCommand}, {"HANDLE", HandleCommand},
};

}  // namespace

TitlePattern ParseTitlePattern(std::string_view pattern) {
  TitlePattern p;
  if (!pattern.empty() && pattern.front() == '*') {
    p.at_start = true;
    pattern.remove_prefix(1);
  }
  if (!pattern.empty() && pattern.back() == '*') {
    p.at_end = true;
    pattern.remove_suffix(1);
  }
  p.text = UpperText(pattern);
  return p;
}

bool TitleMatches(const TitlePattern& pattern, std::string_view title) {
  const std::string upper = UpperText(title);
  const std::string_view t = upper;
  // An end anchor asks for the title's end, wherever else the pattern occurs
  // first ("notas*" finds "Notas - Bloco de notas").
  if (pattern.at_start && pattern.at_end) return t == pattern.text;
  if (pattern.at_start) return t.starts_with(pattern.text);
  if (pattern.at_end) return t.ends_with(pattern.text);
  return t.find(pattern.text) != std::string_view::npos;
}

std::optional<KeyCombination> ParseKeyCombination(std::string_view value) {
  const std::string upper = UpperText(value);
  std::string_view rest = upper;
  KeyCombination key;
  auto strip = [&](std::string_view prefix, bool& flag) {
    if (rest.starts_with(prefix)) {
      rest.remove_prefix(prefix.size());
      flag = true;
    }
  };
  strip("CTRL+", key.mods.ctrl);
  strip("SHIFT+", key.mods.shift);
  strip("ALT+", key.mods.alt);
  if (rest.empty()) return std::nullopt;
  for (const auto& k : kKeyNames) {
    if (k.name == rest) {
      key.virtual_key = k.virtual_key;
      return key;
    }
  }
  if (rest.size() == 1) {
    const auto c = static_cast<unsigned char>(rest[0]);
    if (IsDigit(c) || (c >= 'A' && c <= 'Z')) {
      key.virtual_key = c;
    } else {
      // Other characters name no key of their own as a virtual-key code
      // ("," would be Print Screen): the key that types the character, as
      // written, is pressed.
      key.character = CodePointFromAnsi(static_cast<unsigned char>(value.back()));
    }
    return key;
  }
  if (rest[0] == '#') {
    const auto code = ToInteger(rest.substr(1));
    if (!code) return std::nullopt;
    key.virtual_key = *code;
    return key;
  }
  return std::nullopt;
}

AccentedLetter DeadKeyOf(unsigned char byte) {
  struct AccentRow {
    Accent accent;
    std::string_view letters;  // UTF-8
    std::string_view bases;
  };
  static const std::array<AccentRow, 5> kAccentRows = {{
      {Accent::kGrave, "ÀÈÌÒÙàèìòù", "AEIOUaeiou"},
      {Accent::kAcute, "ÁÉÍÓÚÝáéíóúý", "AEIOUYaeiouy"},
      {Accent::kCircumflex, "ÂÊÎÔÛâêîôû", "AEIOUaeiou"},
      {Accent::kTilde, "ÃÑÕãñõ", "ANOano"},
      {Accent::kDiaeresis, "ÄËÏÖÜäëïöüÿŸ", "AEIOUaeiouyY"},
  }};
  static const auto kTable = [] {
    std::array<AccentedLetter, 256> table{};
    for (const auto& row : kAccentRows) {
      const std::string letters = Ansi(row.letters);
      for (size_t i = 0; i < letters.size(); ++i) {
        table[static_cast<unsigned char>(letters[i])] = {row.accent, static_cast<unsigned char>(row.bases[i])};
      }
    }
    return table;
  }();
  return kTable[byte];
}

unsigned long OwnWindowId(Runtime& rt) {
  rt.console.EnsureConsole();
  const BrailleSeat seat = rt.console.DesktopSeat();
  if (seat.kind == BrailleSeat::Kind::kWindow) return seat.window_id;
  return rt.terminal_window;
}

std::span<const Command> WindowCommands() { return kWindowCommands; }

}  // namespace morventa
