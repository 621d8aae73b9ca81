// The 80 x 25 console: grid, cursor, colours and key queue, independent of the
// front end that shows it. Created at its first use; closing it ends the program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console_link.h"
#include "console/braille/braille_display.h"
#include "console/braille/braille_keyboard.h"
#include "console/key_queue.h"
#include "console/tone_generator.h"
#include "platform/clipboard.h"
#include "platform/descriptor_set.h"
#include "platform/front_end.h"

namespace morventa {

class Config;

// The magnifier strip's colours ([BAIXAVISAO] CORLETRA, CORFUNDO, CORCURSOR).
struct MagnifierColours {
  int letters = 14;
  int background = 6;
  int highlight = 3;
};

// Thrown when the user closes the console (window closed, terminal gone,
// input ended, Ctrl+Break): the program unwinds and ends at once.
struct ConsoleClosed {};

// What the console reaches beyond its front end; left empty, the quiet
// choice: a clipboard of the process's own, a tone that sounds nowhere.
struct ConsoleBackends {
  // The clipboard when the front end brings none of its own.
  ClipboardFactory clipboard;
  // The looping tone's own sound output, beside the voice.
  ToneGenerator::OutputFactory tone_audio;
  // Whether a signal asked the program to end (the program's signals).
  std::function<bool()> ending_signalled;
  // Reaches a Braille display for the front end's seat; none when empty.
  BrailleDisplay::Connector braille_display;
};

class ConsoleWindow : public ConsoleEvents, public ConsoleLink {
 public:
  ConsoleWindow(const Config& config, FrontEndFactory make_front_end, ConsoleBackends backends = {});
  ~ConsoleWindow() override;
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  void EnsureConsole();
  bool created() const { return front_end_ != nullptr; }

  // Writing and the cursor (positions 1-based).
  void PutText(std::string_view bytes) override;
  void MoveCursor(int column, int row);
  int CursorColumn() const { return cursor_column_ + 1; }
  int CursorRow() const { return cursor_row_ + 1; }
  // Blanks the grid and homes the cursor. A front end that keeps no screen
  // (the plain line stream) marks the new page with a parting line, unless
  // asked not to: a page the program only tidies for those who read it.
  void ClearScreen(bool parting = true);
  void ClearToLineEnd();
  void SetTextColour(int n);
  void SetBackColour(int n);
  uint8_t TextAttribute() const { return attribute_; }
  // Restores an attribute saved earlier (ignores the colours-fixed flag, which
  // only guards the script's colour changes).
  void RestoreAttribute(uint8_t attribute) { attribute_ = attribute; }
  unsigned char CellChar(int row, int column) const;
  uint8_t CellAttribute(int row, int column) const;
  const ColourMap& colour_map() const { return colour_map_; }
  bool colours_fixed() const { return colours_fixed_; }

  // Keys.
  bool KeyPending() override;
  bool EscapePending() override;
  uint8_t TakeKey() override;
  // Modifiers held when the byte last returned by TakeKey was typed.
  Modifiers LastKeyModifiers() const { return last_key_mods_; }
  Modifiers HeldModifiers() const;
  // The front end's size in cells; the grid's before the console exists.
  ViewSize VisibleSize() const { return front_end_ ? front_end_->VisibleSize() : ViewSize{}; }
  void DelayMs(int ms) override;
  void WaitEvents(int timeout_ms) override;
  KeyQueue& key_queue() { return queue_; }

  int AddPumpHook(std::function<void()> hook) override;
  void RemovePumpHook(int id) override;
  void WatchForHook(int hook_id, int fd) override;

  // The program's standard text devices bound to the grid.
  void ConsoleOutput(std::string_view bytes) override;
  // Reads a line from the keys with a plain echo; returns it with CR LF.
  std::string BasicLineInput() override;

  // The clipboard, Windows-1252 text on our side. A text is cut at a NUL, as
  // a C string would end there; ClipboardGet gives at most max - 1
  // characters, nothing when the clipboard holds no text or cannot be read.
  void ClipboardPut(std::string_view ansi_text);
  std::string ClipboardGet(size_t max);

  // The magnifier strip for low-vision users: factor 0 turns it off, 1 to 10
  // enlarge; a show puts a window of the text around a position on the strip
  // (the character before the position highlighted); hide gives the grid back.
  void MagnifierSet(int factor, const MagnifierColours& colours);
  void MagnifierShow(std::string_view ansi_text, int position);
  void MagnifierHide();
  int magnifier_factor() const { return magnifier_factor_; }
  // Whether the strip now lies over the lowest rows: it leaves the top ones
  // whenever the cursor's row, or the row just above it, is among them when
  // a key is awaited (or when the strip first shows).
  bool magnifier_at_bottom() const { return magnifier_shown_ && magnifier_shown_->at_bottom; }

  // One picture over the text. A load replaces the picture only when the
  // file is a BMP or JPEG the loader takes, and shows nothing until
  // PictureShow puts it somewhere; positions are window pixels.
  bool PictureLoad(std::string_view ansi_file);
  void PictureShow(int x, int y);
  void PictureClear();
  const std::optional<Picture>& picture() const { return picture_; }

  // The looping tone (Braille mode signals), on its own sound output.
  void ToneOn(int frequency) { tone_.On(frequency); }
  void ToneOff() { tone_.Off(); }
  bool tone_playing() const { return tone_.playing(); }

  // The Braille keyboard's mode (0 off, 1 cells, 2 cells with signs).
  int braille_mode() const { return braille_.mode(); }
  // Whether the user asked for the Braille keyboard where the front end
  // cannot give it (a terminal sees no key go up), not yet told; asking
  // takes the answer, so that it is told once.
  bool TakeBrailleUnavailable();
  // Changes whenever the front end may have changed what the notices
  // between script lines tell (its view's size, a Braille keyboard it cannot
  // give): it is pumped, opened, or asked for the Braille keyboard. While it
  // stays the same, those notices have nothing new to say.
  uint64_t notice_serial() const { return notice_serial_; }
  // Whether a Braille display shows the console now.
  bool braille_display_active() const { return braille_display_.active(); }

  // Title, showing and hiding.
  void SetTitle(std::string_view ansi_title);
  const std::string& title() const { return title_; }
  void Show(WindowShow how);
  // Where the console sits on the desktop: a window of its own (with its X
  // id, 0 on Wayland), a terminal, or a pipe (kind none); the Braille
  // display follows the same seat.
  BrailleSeat DesktopSeat() const { return front_end_ ? front_end_->BrailleDisplaySeat() : BrailleSeat{}; }

  // Ends the program at once (throws ConsoleClosed).
  [[noreturn]] void CloseConsole();
  // A close asked for by the user or by a signal; cheap enough to test on
  // every script line.
  bool close_requested() const { return close_requested_ || (ending_signalled_ && ending_signalled_()); }
  // The normal end of the program, or an end after an error. A window keeps
  // the last screen after a normal end unless told not to.
  void EndProgram(bool normal_end, bool keep_last_screen = true);
  // Whether, after a normal end, the last screen stays up until the user
  // closes it (a window does; a terminal is given back at once).
  bool KeepsLastScreen() const { return front_end_ && front_end_->KeepsLastScreen(); }

  // ConsoleEvents, called by the front end while it is pumped.
  void CharTyped(uint8_t ch, Modifiers mods) override;
  void KeyDown(SpecialKey key, Modifiers mods) override;
  void AltKeyDown(char key, Modifiers mods) override;
  void MouseDown(MouseButton button) override;
  void MouseWheel(int steps) override;
  void FocusChanged(bool focused, bool button_held) override;
  void CloseRequested() override;
  void RepaintRequested() override;
  size_t RoomForKeys() const override { return queue_.room(); }

  // What the console's widgets mean, told to a front end that follows the
  // text as a stream (see ConsoleFrontEnd). Text that cannot be seen is not
  // told either.
  void FieldOpened(std::string_view ansi_text);
  void FieldChanged(std::string_view ansi_text, FieldChange change);
  void FieldClosed();
  void MenuOpened(const std::vector<std::string>& ansi_items);
  void MenuItemSpoken(std::string_view ansi_text);
  void ReviewRead(std::string_view ansi_text);
  void SpokenOnly(std::string_view ansi_text) override;
  // While one lives, what is written only draws a widget (see
  // ConsoleFrontEnd::QuietDrawing); they nest.
  class QuietDrawing {
   public:
    explicit QuietDrawing(ConsoleWindow& console);
    ~QuietDrawing();
    QuietDrawing(const QuietDrawing&) = delete;
    QuietDrawing& operator=(const QuietDrawing&) = delete;

   private:
    ConsoleWindow& console_;
  };

  void KeyPressed(char key, Modifiers mods) override;
  void KeyReleased(char key, Modifiers mods) override;

 private:
  bool TextHidden() const;
  void NewLine(int& left, int& right);
  void Pump(int timeout_ms);
  void NotifyCursor();
  void PlaceMagnifier();
  bool MagnifierAtBottom(int factor) const;
  Clipboard& TheClipboard();
  // Sets the Braille mode asked for, sounding its tones; outside the front
  // end's handling of events, since the tones are waited for.
  void ApplyBrailleMode();
  // A row on the Braille display, cells the user cannot see left blank; the
  // display's keys into the queue; the front end told which descriptor wakes it.
  void ShowBrailleRow(int row);
  void TakeDisplayKeys();
  void WatchBrailleDisplay();
  // Tells the front end which descriptor ends its waits, when that changed.
  void WatchDescriptors();

  const Config& config_;
  FrontEndFactory make_front_end_;
  ClipboardFactory make_clipboard_;
  std::function<bool()> ending_signalled_;
  std::unique_ptr<ConsoleFrontEnd> front_end_;
  TextGrid grid_;
  ColourMap colour_map_;
  bool colours_fixed_ = false;
  uint8_t attribute_ = 0x0F;
  int cursor_column_ = 0;  // 0..80: may rest just beyond the last column
  int cursor_row_ = 0;
  KeyQueue queue_;
  Modifiers last_key_mods_;
  bool awaiting_key_ = false;
  bool swallow_next_click_ = false;
  std::string title_;
  bool close_requested_ = false;
  bool closing_ = false;
  uint64_t notice_serial_ = 1;
  std::unique_ptr<Clipboard> clipboard_;
  int magnifier_factor_ = 0;
  MagnifierColours magnifier_colours_;
  int magnifier_first_ = 1;  // first text index shown, kept between shows
  std::optional<MagnifierView> magnifier_shown_;  // the strip on the screen
  std::optional<Picture> picture_;
  ToneGenerator tone_;
  BrailleKeyboard braille_;
  std::optional<int> braille_mode_asked_;
  bool sounding_braille_mode_ = false;
  bool braille_unavailable_ = false;
  bool braille_unavailable_told_ = false;
  BrailleDisplay braille_display_;
  int braille_watched_fd_ = -1;
  // The descriptors the hooks asked to be woken by, with the Braille
  // display's, behind the one descriptor a front end watches; that one is
  // the display's own while no hook is registered for a watch.
  std::vector<std::pair<int, int>> hook_watches_;  // hook id, descriptor or -1
  DescriptorSet watch_set_;
  int front_end_watched_fd_ = -1;
  std::vector<std::pair<int, std::function<void()>>> pump_hooks_;
  int next_pump_hook_ = 0;
  int quiet_drawing_ = 0;
  // The last thing done was a write of the program's output: the front end
  // may show it with the next frame rather than at once.
  bool writing_ = false;
};

}  // namespace morventa
