// Portuguese Braille for a display: a console row becomes Braille text (an
// alphabet of our own, one byte per cell), each byte of it a Braille ASCII
// character, and each of those a pattern of dots. The tables of cells the
// Braille keyboard types live here too, beside the ones that show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

// The character a cell of dots types (dot 1 = 1, dot 2 = 2, dot 3 = 4,
// dot 4 = 8, dot 5 = 16, dot 6 = 32; higher bits are ignored), Windows-1252.
uint8_t CellTableChar(int dots);
// The same for the Braille keys of a display, which type "." and "@" where
// the keyboard types "'" and "û".
uint8_t DisplayKeyChar(int dots);

// A row of Windows-1252 text in Braille text: capitals and numbers get their
// signs, ordinals and the signs after a backquote their own cells, brackets
// around numbers the mathematical ones. Each row is read afresh.
std::string TranslateRowToBraille(std::string_view ansi_row);

// One byte of Braille text as the Braille ASCII character it is shown with;
// 0 for a byte that stands for no cell.
uint8_t BrailleAsciiChar(uint8_t braille_text_byte);

// The dots of a Braille ASCII character, dot n as bit n - 1; characters
// below 32 and from 128 on are blank cells.
uint8_t BrailleAsciiDots(uint8_t braille_ascii);

// What a display of cell_count cells shows of a row: its Braille text from
// the first cell on, blank cells after it, nothing beyond the last cell.
std::vector<uint8_t> RowCells(std::string_view ansi_row, int cell_count);

}  // namespace morventa
