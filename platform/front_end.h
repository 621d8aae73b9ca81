// The seam between the console core and whatever shows it: a terminal, a pipe,
// a window. The core owns the grid, cursor, colours and key queue; a front end
// draws what the core tells it and reports what the user does as ConsoleEvents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"

namespace morventa {

// The [VIDEO] settings of the configuration, for front ends that choose a
// font and a window size.
struct VideoSettings {
  int colour_map[16];
  bool colours_fixed = false;
  bool fast_scroll = false;
  uint8_t initial_attribute = 0x0F;
  std::string font_face;
  int letter_width = 0;   // 0: derive from the work area
  int letter_height = 0;
  int letter_weight = 700;
  bool normal_size = true;  // CANTOTELA: false opens maximised
};

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A front end's own size in character cells; the whole grid is in view when
// both are at least the grid's.
struct ViewSize {
  int columns = kColumns;
  int rows = kRows;
};

struct TextGrid {
  // Row-major, kColumns * kRows cells; characters are Windows-1252 bytes.
  unsigned char chars[kColumns * kRows];
  uint8_t attrs[kColumns * kRows];
};

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Sixteen colour indexes drawn through a configurable map onto a fixed palette.
class ColourMap {
 public:
  ColourMap();
  // Entry i names the palette colour drawn for colour index i; above 15 is black.
  void Set(int index, int palette_entry) { map_[index & 15] = palette_entry; }
  int Entry(int index) const { return map_[index & 15]; }
  Rgb Colour(int index) const;
  static Rgb Palette(int entry);

 private:
  int map_[16];
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const Modifiers&) const = default;
};

enum class SpecialKey {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kInsert, kDelete, kHome, kEnd, kPageUp, kPageDown, kUp, kDown, kLeft, kRight,
  kCancel,  // Ctrl+Break
};

enum class MouseButton { kLeft, kRight, kMiddle };

// What a front end reports. The console core turns these into key bytes with
// its own tables and limits, so every front end yields the same bytes.
class ConsoleEvents {
 public:
  virtual ~ConsoleEvents() = default;
  // A character typed (the code of a Windows-1252 byte, control codes included:
  // 8 Backspace, 13 Enter, 27 Escape, 1..26 Ctrl+letter).
  virtual void CharTyped(uint8_t ch, Modifiers mods) = 0;
  // A function or cursor key went down.
  virtual void KeyDown(SpecialKey key, Modifiers mods) = 0;
  // A letter or digit key went down with Alt held ('A'..'Z', '0'..'9').
  virtual void AltKeyDown(char key, Modifiers mods) = 0;
  virtual void MouseDown(MouseButton button) = 0;
  // Wheel turned: positive away from the user, negative towards.
  virtual void MouseWheel(int steps) = 0;
  virtual void FocusChanged(bool focused, bool button_held) = 0;
  // The user closed the window or the terminal, or input ended.
  virtual void CloseRequested() = 0;
  // The whole grid must be drawn again (resize, expose).
  virtual void RepaintRequested() = 0;
  // How many key bytes the console can take now. A front end keeps what it
  // has read beyond that and hands it over as the program reads its keys:
  // nothing the user typed or pasted is lost to a full queue.
  virtual size_t RoomForKeys() const { return SIZE_MAX; }
  // A key went down or up, named by its place on the keyboard: 'A'..'Z' the
  // letter keys (where a US or Brazilian keyboard has those letters), ' '
  // the space bar, 0 any other key. Reported only by front ends that see
  // keys go up; the Braille keyboard types a cell when its keys are released.
  virtual void KeyPressed(char /*key*/, Modifiers /*mods*/) {}
  virtual void KeyReleased(char /*key*/, Modifiers /*mods*/) {}
};

// How the line editor changed its field.
enum class FieldChange {
  kEdited,    // a character typed or erased where the user works
  kReplaced,  // the whole text put back or brought in (Ctrl+U, a paste)
};

enum class WindowShow { kHidden, kNormal };

// A picture shown over the text: 0xRRGGBB pixels, row by row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// One drawing of the magnifier strip: a few characters of a text enlarged
// over the top of the grid for low-vision users. Colours are indexes of the
// console's colour map.
struct MagnifierView {
  int factor = 1;  // 1..10: the strip shows 80 / factor characters
  int letter_colour = 14;
  int background_colour = 6;
  int highlight_colour = 3;
  std::string text;    // exactly 80 / factor Windows-1252 characters
  int highlight = -1;  // index in text of the character drawn highlighted, -1 none
  // Over the lowest rows instead of the top ones, where it would hide the
  // cursor's row or the prompt above it. Either way the strip covers at most
  // `factor` rows.
  bool at_bottom = false;
};

// Where our console sits among the things BRLTTY shows: a window of the X
// desktop (its X window id; BRLTTY shows it while the desktop tells BRLTTY
// the window has the focus), or a terminal (the terminal's own virtual
// console when it can be found, else the root of BRLTTY's tree, where a
// pseudo-terminal's program is shown).
struct BrailleSeat {
  enum class Kind { kNone, kWindow, kTerminal };
  Kind kind = Kind::kNone;
  unsigned long window_id = 0;  // kWindow: 0 when the window has no X id
};

class ConsoleFrontEnd {
 public:
  virtual ~ConsoleFrontEnd() = default;
  // The [VIDEO] settings, given just before Open, for front ends that choose
  // a font and a window size (a terminal keeps its own).
  virtual void UseVideo(const VideoSettings& /*video*/) {}
  // The console exists: show the grid for the first time.
  virtual void Open(const TextGrid& grid, const ColourMap& colours) = 0;
  // Bytes just placed on the grid by a write, exactly as written (control
  // characters included), for front ends that follow the text as a stream.
  // Text drawn in the colour of its background arrives as its control
  // characters alone: what cannot be seen is not told either.
  virtual void TextWritten(std::string_view /*ansi*/) {}
  // What the console's own widgets mean, for front ends that follow the text
  // as a stream rather than draw the grid (a screen reader reads that
  // stream). Between QuietDrawing(true) and QuietDrawing(false) what reaches
  // TextWritten only draws a widget (a field drawn again, a menu's box) and
  // is told through the calls below instead. Texts are Windows-1252.
  virtual void QuietDrawing(bool /*quiet*/) {}
  // The line editor starts on a field holding text (empty for a new line),
  // the field changes, the editor ends.
  virtual void FieldOpened(std::string_view /*ansi_text*/) {}
  virtual void FieldChanged(std::string_view /*ansi_text*/, FieldChange /*change*/) {}
  virtual void FieldClosed() {}
  // A menu runs with these items; then, each time the voice names one, what it says.
  virtual void MenuOpened(const std::vector<std::string>& /*ansi_items*/) {}
  virtual void MenuItemSpoken(std::string_view /*ansi_text*/) {}
  // One reading of screen review, as the voice reads it.
  virtual void ReviewRead(std::string_view /*ansi_text*/) {}
  // A text the console's voice would say without writing it (FALA, the end
  // of a script, the time), told only while that voice is off.
  virtual void SpokenOnly(std::string_view /*ansi_text*/) {}
  // The screen was cleared.
  virtual void ScreenCleared() {}
  // Cells [first_column, end_column) of a row changed (0-based).
  virtual void DrawSpan(int row, int first_column, int end_column) = 0;
  // The grid scrolled up one row (already done in the grid).
  virtual void Scrolled() = 0;
  // Everything changed.
  virtual void RepaintAll() = 0;
  // Where the cursor stands (0-based; column may be kColumns) and whether a
  // key is being awaited (the caret is shown then).
  virtual void CursorChanged(int column, int row, bool awaiting_key) = 0;
  virtual void SetTitle(std::string_view ansi_title) = 0;
  virtual void Beep() = 0;
  virtual void Show(WindowShow /*how*/) {}
  // The magnifier strip, for front ends that can draw it (a terminal cannot
  // enlarge text and leaves it undrawn). Hiding gives the grid back.
  virtual void ShowMagnifier(const MagnifierView& /*view*/) {}
  virtual void HideMagnifier() {}
  // The strip shown moves, unchanged, over the lowest rows or back to the top.
  virtual void MoveMagnifier(bool /*at_bottom*/) {}
  // One picture drawn over the text at (x, y) in window pixels until it is
  // cleared or replaced; a terminal cannot show it.
  virtual void ShowPicture(const Picture& /*picture*/, int /*x*/, int /*y*/) {}
  virtual void ClearPicture() {}
  // The clipboard as this front end reaches the desktop's; null leaves the
  // choice to the environment.
  virtual std::unique_ptr<Clipboard> MakeClipboard() { return nullptr; }
  // Pushes pending output, then reports events to the sink. Waits at most
  // timeout_ms for the first event (0: do not wait; -1: wait as long as it takes).
  virtual void WaitEvents(ConsoleEvents& sink, int timeout_ms) = 0;
  // WaitEvents(sink, 0) between one write and the next: a front end whose
  // drawing costs more than a line may leave it for the next frame while
  // lines come faster than a screen shows them. Whatever it leaves is shown
  // by ShowPending and by the next WaitEvents, before it waits or looks, or
  // by the front end itself a frame or two later if the program does
  // neither (it computes).
  virtual void PollEventsWhileWriting(ConsoleEvents& sink) { WaitEvents(sink, 0); }
  // Shows at once whatever drawing was left for the next frame: the console
  // is about to sleep without looking at events.
  virtual void ShowPending() {}
  // Where a Braille display shows this front end; kNone where the user's own
  // screen reader owns the display (a pipe).
  virtual BrailleSeat BrailleDisplaySeat() const { return {}; }
  // One more descriptor whose input ends a wait of WaitEvents (the Braille
  // display's keys); -1 watches none.
  virtual void WatchDescriptor(int /*fd*/) {}
  // Whether KeyPressed and KeyReleased are reported: a window sees keys go
  // up, a terminal or a pipe only the characters they type.
  virtual bool ReportsKeyReleases() const { return false; }
  // Modifier keys held now, as far as the front end knows.
  virtual Modifiers HeldModifiers() const { return {}; }
  // The size this front end has, as last measured (a terminal measures again
  // when it is resized). A terminal smaller than the grid shows the part
  // around the cursor; the console then tells the user once, naming the terminal.
  virtual ViewSize VisibleSize() const { return {}; }
  // The program ends: normal_end says whether the script ended without error.
  // A window keeps showing "Programa terminado" until the user closes it
  // (Escape and Enter close it too); a terminal is restored.
  virtual void Close(bool normal_end) = 0;
  // Whether a normal end leaves the last screen up until the user closes it.
  virtual bool KeepsLastScreen() const { return false; }
};

using FrontEndFactory = std::function<std::unique_ptr<ConsoleFrontEnd>()>;

}  // namespace morventa
