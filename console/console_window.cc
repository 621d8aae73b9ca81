#include "console/console_window.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "console/key_codes.h"
#include "console/picture.h"
#include "system/config.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {40, 40, 40},    {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255}};

struct SpecialKeyCodes {
  SpecialKey key;
  uint8_t plain;
  uint8_t ctrl;
};

// Function and cursor keys: the code that follows kKeyExtended.
constexpr SpecialKeyCodes kSpecialKeys[] = {
    {SpecialKey::kF1,       kKeyF1,       kKeyCtrlF1},
    {SpecialKey::kF2,       kKeyF2,       kKeyCtrlF2},
    {SpecialKey::kF3,       kKeyF3,       kKeyCtrlF3},
    {SpecialKey::kF4,       kKeyF4,       kKeyCtrlF4},
    {SpecialKey::kF5,       kKeyF5,       kKeyCtrlF5},
    {SpecialKey::kF6,       kKeyF6,       kKeyCtrlF6},
    {SpecialKey::kF7,       kKeyF7,       kKeyCtrlF7},
    {SpecialKey::kF8,       kKeyF8,       kKeyCtrlF8},
    {SpecialKey::kF9,       kKeyF9,       kKeyCtrlF9},
    {SpecialKey::kF10,      kKeyF10,      kKeyCtrlF10},
    {SpecialKey::kF11,      kKeyF11,      kKeyCtrlF11},
    {SpecialKey::kF12,      kKeyF12,      kKeyCtrlF12},
    {SpecialKey::kInsert,   kKeyInsert,   kKeyCtrlInsert},
    {SpecialKey::kDelete,   kKeyDelete,   kKeyDelete},
    {SpecialKey::kHome,     kKeyHome,     kKeyCtrlHome},
    {SpecialKey::kEnd,      kKeyEnd,      kKeyCtrlEnd},
    {SpecialKey::kPageUp,   kKeyPageUp,   kKeyCtrlPageUp},
    {SpecialKey::kPageDown, kKeyPageDown, kKeyCtrlPageDown},
    {SpecialKey::kUp,       kKeyUp,       kKeyCtrlUp},
    {SpecialKey::kDown,     kKeyDown,     kKeyCtrlDown},
    {SpecialKey::kLeft,     kKeyLeft,     kKeyCtrlLeft},
    {SpecialKey::kRight,    kKeyRight,    kKeyCtrlRight},
};

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ColourMap::ColourMap() {
  for (int i = 0; i < 16; ++i) map_[i] = i;
}

Rgb ColourMap::Colour(int index) const { return Palette(map_[index & 15]); }

Rgb ColourMap::Palette(int entry) {
  if (entry < 0 || entry > 15) return kPalette[0];
  return kPalette[entry];
}

ConsoleWindow::ConsoleWindow(const Config& config, FrontEndFactory make_front_end,
                             ConsoleBackends backends)
    : config_(config),
      make_front_end_(std::move(make_front_end)),
      make_clipboard_(std::move(backends.clipboard)),
      ending_signalled_(std::move(backends.ending_signalled)),
      tone_(backends.tone_audio ? std::move(backends.tone_audio)
                                : ToneGenerator::OutputFactory(MakeNullAudioOutput)),
      braille_display_(std::move(backends.braille_display), MonotonicMs) {
  std::memset(grid_.chars, ' ', sizeof grid_.chars);
  std::memset(grid_.attrs, attribute_, sizeof grid_.attrs);
}

ConsoleWindow::~ConsoleWindow() {
  if (front_end_) front_end_->Close(false);
}

void ConsoleWindow::EnsureConsole() {
  if (front_end_ || closing_) return;
  const VideoSettings video = config_.ReadVideo();
  for (int i = 0; i < 16; ++i) colour_map_.Set(i, video.colour_map[i]);
  colours_fixed_ = video.colours_fixed;
  attribute_ = video.initial_attribute;
  std::memset(grid_.chars, ' ', sizeof grid_.chars);
  std::memset(grid_.attrs, attribute_, sizeof grid_.attrs);
  cursor_column_ = cursor_row_ = 0;
  ++notice_serial_;
  front_end_ = make_front_end_();
  front_end_watched_fd_ = -1;
  front_end_->UseVideo(video);
  front_end_->Open(grid_, colour_map_);
  if (!title_.empty()) front_end_->SetTitle(title_);
  NotifyCursor();
  if (const int mode = config_.BrailleMode(); mode != 0) {
    braille_mode_asked_ = mode;
    ApplyBrailleMode();
  }
  if (!front_end_) return;
  braille_display_.Open(front_end_->BrailleDisplaySeat());
  WatchBrailleDisplay();
  WatchDescriptors();
  ShowBrailleRow(cursor_row_);
}

void ConsoleWindow::ShowBrailleRow(int row) {
  if (!braille_display_.wanted()) return;
  char text[kColumns];
  const int at = row * kColumns;
  for (int column = 0; column < kColumns; ++column) {
    const uint8_t attribute = grid_.attrs[at + column];
    // A password typed black on black stays unseen under the fingers too.
    const bool hidden = colour_map_.Colour(attribute & 15) == colour_map_.Colour(attribute >> 4);
    text[column] = hidden ? ' ' : static_cast<char>(grid_.chars[at + column]);
  }
  braille_display_.ShowRow(std::string_view(text, kColumns));
  WatchBrailleDisplay();
}

void ConsoleWindow::TakeDisplayKeys() {
  if (!braille_display_.active()) return;
  braille_display_.TakeKeys([this] { return queue_.room(); },
                            [this](const DisplayKeyBytes& key) {
                              if (key.extended) queue_.PushExtended(key.code);
                              else queue_.Push(key.code);
                            });
  WatchBrailleDisplay();
}

void ConsoleWindow::WatchBrailleDisplay() {
  // A descriptor the display closed must leave the front end's wait at once:
  // its number may soon name another file.
  const int fd = braille_display_.descriptor();
  if (fd == braille_watched_fd_ || !front_end_) return;
  watch_set_.Remove(braille_watched_fd_);
  braille_watched_fd_ = fd;
  watch_set_.Add(fd);
  WatchDescriptors();
}

void ConsoleWindow::WatchDescriptors() {
  if (!front_end_) return;
  // The set stays watched, empty or not, while a hook may ask again: a
  // window front end starts a thread for every change of descriptor.
  const int fd = hook_watches_.empty() ? braille_watched_fd_ : watch_set_.descriptor();
  if (fd == front_end_watched_fd_) return;
  front_end_watched_fd_ = fd;
  front_end_->WatchDescriptor(fd);
}

void ConsoleWindow::WatchForHook(int hook_id, int fd) {
  auto watch = std::find_if(hook_watches_.begin(), hook_watches_.end(),
                            [hook_id](const auto& entry) { return entry.first == hook_id; });
  if (watch == hook_watches_.end()) {
    watch = hook_watches_.insert(hook_watches_.end(), {hook_id, -1});
  }
  if (watch->second != fd && watch->second != braille_watched_fd_) watch_set_.Remove(watch->second);
  watch->second = fd;
  // Added again even when unchanged: the number may name a new file since.
  watch_set_.Add(fd);
  WatchDescriptors();
}

void ConsoleWindow::ApplyBrailleMode() {
  if (sounding_braille_mode_ || !front_end_) return;
  ++notice_serial_;
  sounding_braille_mode_ = true;
  const ScopeExit done([this] { sounding_braille_mode_ = false; });
  // A change asked for while the tones of the last one sounded follows it
  // at once: the wait for a key that comes next may be a long one.
  while (braille_mode_asked_) {
    const int mode = *braille_mode_asked_;
    braille_mode_asked_.reset();
    if (!front_end_->ReportsKeyReleases()) {
      // Without releases no cell could ever be typed, and the letters would
      // be lost to it: the keyboard stays as it is and the user is told.
      if (mode != 0 && !braille_unavailable_told_) braille_unavailable_ = true;
      continue;
    }
    const std::vector<int> tones = braille_.SetMode(mode);
    for (int frequency : tones) {
      tone_.On(frequency);
      DelayMs(kBrailleToneMs);
    }
    if (!tones.empty()) tone_.Off();
  }
}

bool ConsoleWindow::TakeBrailleUnavailable() {
  if (!braille_unavailable_) return false;
  braille_unavailable_ = false;
  braille_unavailable_told_ = true;
  return true;
}

void ConsoleWindow::NotifyCursor() {
  if (front_end_) front_end_->CursorChanged(cursor_column_, cursor_row_, awaiting_key_);
  ShowBrailleRow(cursor_row_);
  // Where the strip goes is settled when the user is waited for: drawing a
  // menu or a field moves the cursor across rows, and a strip jumping after
  // it would only flicker.
  if (awaiting_key_) PlaceMagnifier();
}

bool ConsoleWindow::MagnifierAtBottom(int factor) const {
  // The strip is drawn over the top rows, as designed, except when it would
  // cover the row the user is working on or the one just above it, where
  // what they answer asks its question (the translator's prompt, written
  // just below a menu): then it goes over the lowest rows, which cannot
  // reach those two, the strip being at most ten rows high.
  return cursor_row_ <= factor;
}

void ConsoleWindow::PlaceMagnifier() {
  if (!magnifier_shown_ || !front_end_) return;
  const bool at_bottom = MagnifierAtBottom(magnifier_shown_->factor);
  if (at_bottom == magnifier_shown_->at_bottom) return;
  magnifier_shown_->at_bottom = at_bottom;
  front_end_->MoveMagnifier(at_bottom);
}

void ConsoleWindow::NewLine(int& left, int& right) {
  if (right > left) {
    front_end_->DrawSpan(cursor_row_, left, right);
    ShowBrailleRow(cursor_row_);
  }
  if (cursor_row_ < kRows - 1) {
    ++cursor_row_;
  } else {
    std::memmove(grid_.chars, grid_.chars + kColumns, kColumns * (kRows - 1));
    std::memmove(grid_.attrs, grid_.attrs + kColumns, kColumns * (kRows - 1));
    std::memset(grid_.chars + kColumns * (kRows - 1), ' ', kColumns);
    std::memset(grid_.attrs + kColumns * (kRows - 1), attribute_, kColumns);
    front_end_->Scrolled();
  }
  left = right = cursor_column_;
}

void ConsoleWindow::PutText(std::string_view bytes) {
  EnsureConsole();
  writing_ = false;
  if (!front_end_) return;
  if (TextHidden()) {
    // Text in the colour of its background cannot be seen (a password typed
    // black on black): a front end that follows the text as a stream gets
    // only the control characters that end lines and beep; a Backspace
    // would take back a character it never had.
    std::string controls;
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 32 && c != 8) controls += c;
    }
    front_end_->TextWritten(controls);
  } else {
    front_end_->TextWritten(bytes);
  }
  int left = cursor_column_;
  int right = cursor_column_;
  for (unsigned char c : bytes) {
    switch (c) {
      case 7:
        front_end_->Beep();
        break;
      case 8:
        if (cursor_column_ > 0) {
          --cursor_column_;
          const int at = cursor_row_ * kColumns + std::min(cursor_column_, kColumns - 1);
          grid_.chars[at] = ' ';
          grid_.attrs[at] = attribute_;
          left = std::min(left, cursor_column_);
          right = std::max(right, cursor_column_ + 1);
        }
        break;
      case 10:
        NewLine(left, right);
        cursor_column_ = 0;
        left = right = 0;
        break;
      case 13:
        cursor_column_ = 0;
        left = 0;
        right = std::max(right, 0);
        break;
      default:
        if (c < 32) break;
        if (cursor_column_ >= kColumns) {
          NewLine(left, right);
          cursor_column_ = 0;
          left = right = 0;
        }
        grid_.chars[cursor_row_ * kColumns + cursor_column_] = c;
        grid_.attrs[cursor_row_ * kColumns + cursor_column_] = attribute_;
        ++cursor_column_;
        right = std::max(right, cursor_column_);
        break;
    }
  }
  right = std::min(right, kColumns);
  if (right > left) front_end_->DrawSpan(cursor_row_, left, right);
  NotifyCursor();
}

void ConsoleWindow::MoveCursor(int column, int row) {
  EnsureConsole();
  cursor_column_ = std::clamp(column, 1, kColumns) - 1;
  cursor_row_ = std::clamp(row, 1, kRows) - 1;
  NotifyCursor();
}

void ConsoleWindow::ClearScreen(bool parting) {
  EnsureConsole();
  std::memset(grid_.chars, ' ', sizeof grid_.chars);
  std::memset(grid_.attrs, attribute_, sizeof grid_.attrs);
  cursor_column_ = cursor_row_ = 0;
  if (front_end_) {
    front_end_->RepaintAll();
    if (parting) front_end_->ScreenCleared();
  }
  NotifyCursor();
}

void ConsoleWindow::ClearToLineEnd() {
  EnsureConsole();
  if (cursor_column_ >= kColumns) return;
  const int at = cursor_row_ * kColumns;
  std::memset(grid_.chars + at + cursor_column_, ' ', kColumns - cursor_column_);
  std::memset(grid_.attrs + at + cursor_column_, attribute_, kColumns - cursor_column_);
  if (!front_end_) return;
  front_end_->DrawSpan(cursor_row_, cursor_column_, kColumns);
  ShowBrailleRow(cursor_row_);
}

void ConsoleWindow::SetTextColour(int n) {
  EnsureConsole();
  if (colours_fixed_) return;
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (n & 15));
}

void ConsoleWindow::SetBackColour(int n) {
  EnsureConsole();
  if (colours_fixed_) return;
  attribute_ = static_cast<uint8_t>((attribute_ & 0x0F) | ((n & 15) << 4));
}

unsigned char ConsoleWindow::CellChar(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return ' ';
  return grid_.chars[(row - 1) * kColumns + column - 1];
}

uint8_t ConsoleWindow::CellAttribute(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return 0;
  return grid_.attrs[(row - 1) * kColumns + column - 1];
}

void ConsoleWindow::Pump(int timeout_ms) {
  EnsureConsole();
  if (close_requested()) CloseConsole();
  // A look at the keys between one line and the next (the voice asks after
  // every line) leaves the drawing to the screen's pace as the writes do; a
  // wait shows everything first.
  if (timeout_ms != 0) writing_ = false;
  ++notice_serial_;
  if (front_end_) {
    if (writing_) front_end_->PollEventsWhileWriting(*this);
    else front_end_->WaitEvents(*this, timeout_ms);
  }
  TakeDisplayKeys();
  for (size_t i = 0; i < pump_hooks_.size(); ++i) pump_hooks_[i].second();
  tone_.Pump();
  ApplyBrailleMode();
  if (close_requested()) CloseConsole();
}

int ConsoleWindow::AddPumpHook(std::function<void()> hook) {
  pump_hooks_.emplace_back(++next_pump_hook_, std::move(hook));
  return next_pump_hook_;
}

void ConsoleWindow::RemovePumpHook(int id) {
  std::erase_if(pump_hooks_, [id](const auto& entry) { return entry.first == id; });
  std::erase_if(hook_watches_, [this, id](const auto& entry) {
    if (entry.first != id) return false;
    if (entry.second != braille_watched_fd_) watch_set_.Remove(entry.second);
    return true;
  });
  WatchDescriptors();
}

bool ConsoleWindow::KeyPending() {
  Pump(0);
  return !queue_.empty();
}

bool ConsoleWindow::EscapePending() {
  Pump(0);
  return queue_.HoldsEscape();
}

uint8_t ConsoleWindow::TakeKey() {
  EnsureConsole();
  if (queue_.empty()) {
    awaiting_key_ = true;
    NotifyCursor();
    while (queue_.empty()) {
      // With the console gone no key can come any more.
      if (!front_end_) CloseConsole();
      Pump(-1);
    }
    awaiting_key_ = false;
    NotifyCursor();
  }
  return queue_.Pop(&last_key_mods_);
}

Modifiers ConsoleWindow::HeldModifiers() const {
  return front_end_ ? front_end_->HeldModifiers() : Modifiers{};
}

void ConsoleWindow::DelayMs(int ms) {
  EnsureConsole();
  if (ms > 0) {
    // The sleep handles no events, but a signal to end cuts it short. What
    // the last lines wrote is on the screen while it lasts.
    writing_ = false;
    if (front_end_) front_end_->ShowPending();
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    if (close_requested()) CloseConsole();
    while (nanosleep(&ts, &ts) != 0) {
      if (close_requested()) CloseConsole();
    }
  }
  Pump(0);
}

void ConsoleWindow::WaitEvents(int timeout_ms) { Pump(timeout_ms); }

void ConsoleWindow::ConsoleOutput(std::string_view bytes) {
  PutText(bytes);
  // Keys are taken between lines as ever; the drawing may keep to the
  // screen's pace while a script writes faster than that.
  writing_ = true;
  Pump(0);
}

std::string ConsoleWindow::BasicLineInput() {
  std::string line;
  for (;;) {
    const uint8_t key = TakeKey();
    if (key == kKeyEnter) {
      PutText("\r\n");
      line += "\r\n";
      return line;
    }
    if (key == kKeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        PutText("\b");
      }
    } else if (key >= 32 && line.size() < 126) {
      line += static_cast<char>(key);
      PutText(std::string_view(reinterpret_cast<const char*>(&key), 1));
    }
  }
}

Clipboard& ConsoleWindow::TheClipboard() {
  if (!clipboard_) {
    EnsureConsole();
    if (front_end_) clipboard_ = front_end_->MakeClipboard();
    if (!clipboard_) clipboard_ = make_clipboard_ ? make_clipboard_() : MakeProcessClipboard();
  }
  return *clipboard_;
}

void ConsoleWindow::ClipboardPut(std::string_view ansi_text) {
  ansi_text = ansi_text.substr(0, ansi_text.find('\0'));
  TheClipboard().PutText(AnsiToUtf8(ansi_text));
}

std::string ConsoleWindow::ClipboardGet(size_t max) {
  if (max == 0) return {};
  const std::optional<std::string> utf8 = TheClipboard().GetText();
  if (!utf8) return {};
  std::string text = BoundaryToAnsi(*utf8);
  text.resize(std::min(text.find('\0'), std::min(text.size(), max - 1)));
  return text;
}

void ConsoleWindow::MagnifierSet(int factor, const MagnifierColours& colours) {
  EnsureConsole();
  if (magnifier_factor_ != 0 && factor == 0 && front_end_) front_end_->HideMagnifier();
  if (factor == 0) magnifier_shown_.reset();
  magnifier_factor_ = std::clamp(factor, 0, 10);
  magnifier_colours_ = colours;
  magnifier_first_ = 1;
}

void ConsoleWindow::MagnifierShow(std::string_view ansi_text, int position) {
  if (magnifier_factor_ == 0) return;
  EnsureConsole();
  if (!front_end_) return;
  const int shown = kColumns / magnifier_factor_;
  const int p = std::max(position, 1);
  int& s = magnifier_first_;
  if (p - 1 < s) s = p - 1;
  s = std::max(s, 1);
  if (p > s + shown) s = p - shown;
  MagnifierView view;
  view.factor = magnifier_factor_;
  view.letter_colour = magnifier_colours_.letters;
  view.background_colour = magnifier_colours_.background;
  view.highlight_colour = magnifier_colours_.highlight;
  if (static_cast<size_t>(s - 1) < ansi_text.size()) view.text = ansi_text.substr(s - 1, shown);
  view.text.resize(shown, ' ');
  if (p > 1 && p - 1 >= s && p - 1 < s + shown) view.highlight = p - 1 - s;
  // A strip already up stays where it is until the next wait for a key.
  view.at_bottom = magnifier_shown_ ? magnifier_shown_->at_bottom : MagnifierAtBottom(view.factor);
  magnifier_shown_ = view;
  front_end_->ShowMagnifier(view);
}

void ConsoleWindow::MagnifierHide() {
  magnifier_shown_.reset();
  if (front_end_) front_end_->HideMagnifier();
}

bool ConsoleWindow::PictureLoad(std::string_view ansi_file) {
  EnsureConsole();
  Picture picture;
  if (!LoadPicture(HostPath(ansi_file, config_.locations().home_dir), &picture)) return false;
  picture_ = std::move(picture);
  return true;
}

void ConsoleWindow::PictureShow(int x, int y) {
  EnsureConsole();
  if (!picture_) return;
  if (front_end_) front_end_->ShowPicture(*picture_, x, y);
  // Shown now, not at the script's next wait: it may compute for a while.
  KeyPending();
}

void ConsoleWindow::PictureClear() {
  EnsureConsole();
  if (!picture_) return;
  picture_.reset();
  if (front_end_) front_end_->ClearPicture();
  KeyPending();
}

void ConsoleWindow::SetTitle(std::string_view ansi_title) {
  title_ = ansi_title;
  EnsureConsole();
  if (front_end_) front_end_->SetTitle(title_);
}

void ConsoleWindow::Show(WindowShow how) {
  EnsureConsole();
  if (front_end_) front_end_->Show(how);
}

void ConsoleWindow::CloseConsole() {
  if (!closing_) {
    closing_ = true;
    queue_.Clear();
    if (front_end_) front_end_->Close(false);
    front_end_.reset();
  }
  throw ConsoleClosed{};
}

void ConsoleWindow::EndProgram(bool normal_end, bool keep_last_screen) {
  if (!front_end_) return;
  if (normal_end) SetTitle("Programa terminado");
  front_end_->Close(normal_end && keep_last_screen);
  front_end_.reset();
  closing_ = true;
}

void ConsoleWindow::CharTyped(uint8_t ch, Modifiers mods) {
  // A lone 0 would make the next key read as a function key's code.
  if (ch == kKeyExtended) return;
  if (queue_.size() >= KeyQueue::kCapacity) return;
  // The letters and the space are the Braille keyboard's while it is on.
  if (braille_.mode() != 0 && (ch == ' ' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return;
  if (ch == kKeyBackspace && mods.ctrl) ch = kKeyCtrlBackspace;
  else if (ch == kKeyEnter && mods.ctrl) ch = kKeyCtrlEnter;
  queue_.Push(ch, mods);
}

void ConsoleWindow::KeyDown(SpecialKey key, Modifiers mods) {
  if (key == SpecialKey::kCancel) {
    close_requested_ = true;
    return;
  }
  if (mods.ctrl && mods.alt && (key == SpecialKey::kF11 || key == SpecialKey::kF12)) {
    // Stepped from the mode last asked for, so that two presses handled
    // together go two steps.
    braille_mode_asked_ = key == SpecialKey::kF12 ? 0 : braille_mode_asked_.value_or(braille_.mode()) + 1;
    return;
  }
  // Alt alone makes these system keys, which type nothing; only Left and
  // Right come through (the line editor reads Alt+Right).
  if (mods.alt && !mods.ctrl && key != SpecialKey::kLeft && key != SpecialKey::kRight) return;
  if (queue_.size() > KeyQueue::kCapacity - 2) return;
  for (const auto& row : kSpecialKeys) {
    if (row.key != key) continue;
    uint8_t code = mods.ctrl ? row.ctrl : row.plain;
    if (key == SpecialKey::kInsert && mods.shift && !mods.ctrl) code = kKeyShiftInsert;
    queue_.PushExtended(code, mods);
    return;
  }
}

void ConsoleWindow::AltKeyDown(char key, Modifiers mods) {
  // Alt alone belongs to the system; Ctrl+Alt (AltGr included) gives key codes.
  if (!mods.ctrl) return;
  uint8_t code;
  if (key >= 'A' && key <= 'Z') {
    code = CtrlAltLetterCode(key);
  } else if (key >= 'a' && key <= 'z') {
    code = CtrlAltLetterCode(static_cast<char>(key - 'a' + 'A'));
  } else if (key >= '0' && key <= '9') {
    code = CtrlAltDigitCode(key);
  } else {
    return;
  }
  queue_.PushExtended(code, mods);
}

void ConsoleWindow::MouseDown(MouseButton button) {
  if (swallow_next_click_) {
    swallow_next_click_ = false;
    return;
  }
  switch (button) {
    case MouseButton::kLeft:
      if (queue_.room() >= 1) queue_.Push(kKeyEnter);
      break;
    case MouseButton::kRight:
      if (queue_.room() >= 1) queue_.Push(kKeyEscape);
      break;
    case MouseButton::kMiddle:
      queue_.PushExtended(kKeyF9);
      break;
  }
}

void ConsoleWindow::MouseWheel(int steps) {
  if (swallow_next_click_) {
    swallow_next_click_ = false;
    return;
  }
  if (steps > 0) queue_.PushExtended(kKeyUp);
  if (steps < 0) queue_.PushExtended(kKeyDown);
}

void ConsoleWindow::FocusChanged(bool focused, bool button_held) {
  swallow_next_click_ = focused && button_held;
}

void ConsoleWindow::KeyPressed(char key, Modifiers mods) {
  // With Alt a letter is a key code of its own, never a dot.
  if (!mods.alt) braille_.KeyDown(key, mods.ctrl);
}

void ConsoleWindow::KeyReleased(char key, Modifiers mods) {
  const BrailleKeyboard::Release release = braille_.KeyUp(key, mods.ctrl);
  // A cell whose control character is 0 (space with the cell of à) would
  // make the next key read as a function key's code.
  if (!release.typed || *release.typed == kKeyExtended) return;
  queue_.Push(*release.typed);
}

void ConsoleWindow::CloseRequested() { close_requested_ = true; }

bool ConsoleWindow::TextHidden() const {
  return colour_map_.Colour(attribute_ & 15) == colour_map_.Colour(attribute_ >> 4);
}

void ConsoleWindow::FieldOpened(std::string_view ansi_text) {
  if (front_end_) front_end_->FieldOpened(TextHidden() ? std::string_view() : ansi_text);
}

void ConsoleWindow::FieldChanged(std::string_view ansi_text, FieldChange change) {
  if (front_end_ && !TextHidden()) front_end_->FieldChanged(ansi_text, change);
}

void ConsoleWindow::FieldClosed() {
  if (front_end_) front_end_->FieldClosed();
}

void ConsoleWindow::MenuOpened(const std::vector<std::string>& ansi_items) {
  if (front_end_) front_end_->MenuOpened(ansi_items);
}

void ConsoleWindow::MenuItemSpoken(std::string_view ansi_text) {
  if (front_end_) front_end_->MenuItemSpoken(ansi_text);
}

void ConsoleWindow::SpokenOnly(std::string_view ansi_text) {
  if (front_end_) front_end_->SpokenOnly(ansi_text);
}

void ConsoleWindow::ReviewRead(std::string_view ansi_text) {
  if (front_end_) front_end_->ReviewRead(ansi_text);
}

ConsoleWindow::QuietDrawing::QuietDrawing(ConsoleWindow& console) : console_(console) {
  console_.EnsureConsole();
  if (console_.quiet_drawing_++ == 0 && console_.front_end_) console_.front_end_->QuietDrawing(true);
}

ConsoleWindow::QuietDrawing::~QuietDrawing() {
  if (--console_.quiet_drawing_ == 0 && console_.front_end_) console_.front_end_->QuietDrawing(false);
}

void ConsoleWindow::RepaintRequested() {
  if (front_end_) front_end_->RepaintAll();
}

}  // namespace morventa
