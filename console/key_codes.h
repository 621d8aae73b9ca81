// The console's key vocabulary: the bytes a key puts in the key queue, and so
// the numbers a script sees ("#13", "#0#59"). A plain key is one byte; a
// function or cursor key is the byte kKeyExtended followed by one of the
// extended codes. The two kinds share numbers, so a byte means one or the
// other only by where it stands in the queue.
#pragma once

#include <cstdint>

namespace morventa {

// ---- Plain keys: one byte ------------------------------------------------

// Ctrl+A to Ctrl+Z type 1 to 26.
constexpr uint8_t CtrlKey(char upper_letter) { return static_cast<uint8_t>(upper_letter - 'A' + 1); }

constexpr uint8_t kKeyExtended = 0;  // a function or cursor key's code follows
constexpr uint8_t kKeyCtrlB = CtrlKey('B');
constexpr uint8_t kKeyCtrlC = CtrlKey('C');
constexpr uint8_t kKeyCtrlD = CtrlKey('D');
constexpr uint8_t kKeyBackspace = 8;   // also Ctrl+H
constexpr uint8_t kKeyTab = 9;         // also Ctrl+I
constexpr uint8_t kKeyCtrlEnter = 10;  // also Ctrl+J
constexpr uint8_t kKeyCtrlK = CtrlKey('K');
constexpr uint8_t kKeyCtrlL = CtrlKey('L');
constexpr uint8_t kKeyEnter = 13;  // also Ctrl+M
constexpr uint8_t kKeyCtrlS = CtrlKey('S');
constexpr uint8_t kKeyCtrlU = CtrlKey('U');
constexpr uint8_t kKeyCtrlV = CtrlKey('V');
constexpr uint8_t kKeyCtrlY = CtrlKey('Y');
constexpr uint8_t kKeyEscape = 27;         // also Ctrl+[
constexpr uint8_t kKeyCtrlBackslash = 28;
constexpr uint8_t kKeyCtrlBackspace = 127;

// ---- Extended keys: the code after kKeyExtended --------------------------

constexpr uint8_t kKeyF1 = 59;  // F1 to F12: 59 to 70
constexpr uint8_t kKeyF2 = 60;
constexpr uint8_t kKeyF3 = 61;
constexpr uint8_t kKeyF4 = 62;
constexpr uint8_t kKeyF5 = 63;
constexpr uint8_t kKeyF6 = 64;
constexpr uint8_t kKeyF7 = 65;
constexpr uint8_t kKeyF8 = 66;
constexpr uint8_t kKeyF9 = 67;
constexpr uint8_t kKeyF10 = 68;
constexpr uint8_t kKeyF11 = 69;
constexpr uint8_t kKeyF12 = 70;
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeyInsert = 82;
constexpr uint8_t kKeyDelete = 83;  // Ctrl+Delete too
constexpr uint8_t kKeyCtrlF1 = 94;  // Ctrl+F1 to Ctrl+F12: 94 to 105
constexpr uint8_t kKeyCtrlF2 = 95;
constexpr uint8_t kKeyCtrlF3 = 96;
constexpr uint8_t kKeyCtrlF4 = 97;
constexpr uint8_t kKeyCtrlF5 = 98;
constexpr uint8_t kKeyCtrlF6 = 99;
constexpr uint8_t kKeyCtrlF7 = 100;
constexpr uint8_t kKeyCtrlF8 = 101;
constexpr uint8_t kKeyCtrlF9 = 102;
constexpr uint8_t kKeyCtrlF10 = 103;
constexpr uint8_t kKeyCtrlF11 = 104;
constexpr uint8_t kKeyCtrlF12 = 105;
constexpr uint8_t kKeyCtrlUp = 113;
constexpr uint8_t kKeyCtrlDown = 114;
constexpr uint8_t kKeyCtrlLeft = 115;
constexpr uint8_t kKeyCtrlRight = 116;
constexpr uint8_t kKeyCtrlEnd = 117;
constexpr uint8_t kKeyCtrlPageDown = 118;
constexpr uint8_t kKeyCtrlHome = 119;
constexpr uint8_t kKeyCtrlAlt1 = 120;  // Ctrl+Alt+1 to Ctrl+Alt+9: 120 to 128
constexpr uint8_t kKeyCtrlAlt0 = 129;
constexpr uint8_t kKeyCtrlPageUp = 132;
constexpr uint8_t kKeyShiftInsert = 254;
constexpr uint8_t kKeyCtrlInsert = 255;

// Ctrl+Alt+letter gives the code of the letter's key, its place on the
// keyboard, not the letter: A to Z.
constexpr uint8_t kCtrlAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                             36, 37, 38, 50, 49, 24, 25, 16, 19,
                                             31, 20, 22, 47, 17, 45, 21, 44};

constexpr uint8_t CtrlAltLetterCode(char upper_letter) { return kCtrlAltLetterCodes[upper_letter - 'A']; }

// Ctrl+Alt+digit in the order of the keyboard's row: 1 to 9, then 0.
constexpr uint8_t CtrlAltDigitCode(char digit) {
  return digit == '0' ? kKeyCtrlAlt0 : static_cast<uint8_t>(kKeyCtrlAlt1 + (digit - '1'));
}
constexpr bool IsCtrlAltDigit(uint8_t code) { return code >= kKeyCtrlAlt1 && code <= kKeyCtrlAlt0; }

// F1 to F12 without Ctrl, Shift or Alt.
constexpr bool IsFunctionKey(uint8_t code) { return code >= kKeyF1 && code <= kKeyF12; }

}  // namespace morventa
