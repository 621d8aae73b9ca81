// MENU and the menu it runs.
#include "console/menu.h"

#include <algorithm>
#include <string_view>

#include "base/text_rules.h"
#include "console/key_codes.h"
#include "console/screen_review.h"
#include "console/speaking_console.h"

namespace morventa {
namespace {

// Extended keys that hand the choice back to the script: F1 to F12, Left,
// Right, Ctrl+F1 to Ctrl+F8, Ctrl+F10 to Ctrl+F12, Ctrl+Left, Ctrl+Right.
bool EndsMenu(uint8_t code) {
  return IsFunctionKey(code) || code == kKeyLeft || code == kKeyRight ||
         (code >= kKeyCtrlF1 && code <= kKeyCtrlF8) || (code >= kKeyCtrlF10 && code <= kKeyCtrlF12) ||
         code == kKeyCtrlLeft || code == kKeyCtrlRight;
}

// Writes a row of the box, cut to the grid: a menu never writes past the
// right edge, where the text would wrap and could scroll the screen.
void WriteBoxRow(SpeakingConsole& rt, const MenuBox& box, int row, std::string_view text) {
  if (row < 1 || row > kRows) return;
  const int64_t first = std::max<int64_t>(box.x1, 1);
  const int64_t last = std::min<int64_t>(box.x2, kColumns);
  if (first > last) return;
  const auto offset = static_cast<size_t>(first - box.x1);
  const auto length = static_cast<size_t>(last - first + 1);
  std::string shown(offset < text.size() ? text.substr(offset, length) : std::string_view());
  shown.resize(length, ' ');
  rt.console.MoveCursor(static_cast<int>(first), row);
  rt.console.ConsoleOutput(shown);
}

}  // namespace

std::string MenuKeyText(uint8_t key, bool extended) {
  if (extended) return "#0#" + DecimalText(key);
  if (key < 32) return "#" + DecimalText(key);
  return std::string(1, static_cast<char>(key));
}

void MenuList::SetMark(int64_t index, bool on) {
  if (index >= 0 && index < count()) marks_[static_cast<size_t>(index)] = on;
}

void MenuList::SetMarks(int64_t first, int64_t last, bool on) {
  for (int64_t i = std::max<int64_t>(first, 0); i <= std::min(last, count() - 1); ++i)
    marks_[static_cast<size_t>(i)] = on;
}

void MenuList::Scroll() {
  if (current_ < top_) top_ = current_;
  if (current_ >= top_ + box_.rows()) top_ = current_ - box_.rows() + 1;
  if (current_ < 0) {
    current_ = -1;
    top_ = 0;
  }
}

void MenuList::Draw(SpeakingConsole& rt, uint8_t text_attribute) {
  // The box is drawn again at every key; a front end that follows the text
  // as a stream hears the items once and then each one the voice names.
  const ConsoleWindow::QuietDrawing quiet(rt.console);
  // Only the rows of the box that lie on the screen.
  const int first_row = static_cast<int>(std::max<int64_t>(box_.y1, 1));
  const int last_row = static_cast<int>(std::min<int64_t>(box_.y2, kRows));
  for (int row = first_row; row <= last_row; ++row) {
    const int64_t index = top_ + (row - box_.y1);
    const bool is_item = index >= 0 && index < count();
    rt.console.RestoreAttribute(text_attribute);
    if (is_item && index == current_) {
      rt.console.SetTextColour(kMenuCurrentColour);
    } else if (is_item && marked(index)) {
      rt.console.SetTextColour(kMenuMarkedColour);
    }
    WriteBoxRow(rt, box_, row, is_item ? std::string_view(item(index)) : std::string_view());
  }
  rt.console.RestoreAttribute(text_attribute);
}

void MenuList::Announce(SpeakingConsole& rt) {
  if (!OnItem()) {
    rt.console.MagnifierShow("", 1);
    return;
  }
  if (marked(current_)) rt.speech.PlayBeep();
  rt.console.MagnifierShow(item(current_), 1);
  rt.speech.SpeakText(item(current_));
  // The beep before a marked item, put in words for a reader of the text.
  rt.console.MenuItemSpoken(marked(current_) ? item(current_) + " (marcado)" : item(current_));
}

bool MenuList::ExtendedKey(SpeakingConsole& rt, uint8_t code, bool shift, bool alt) {
  switch (code) {
    case kKeyDown:
      if (shift && OnItem() && !marked(current_)) {
        rt.speech.PlayBeep();
        SetMark(current_, true);
      }
      ++current_;
      if (shift) SetMark(current_, true);
      return true;
    case kKeyUp:
      if (shift) SetMark(current_, false);
      --current_;
      return true;
    case kKeyPageDown:
      current_ += 10;
      return true;
    case kKeyPageUp:
      current_ -= 10;
      return true;
    case kKeyHome:
    case kKeyCtrlPageUp:
      if (shift) SetMarks(0, current_, false);
      rt.speech.PlayBeep();
      current_ = 0;
      return true;
    case kKeyEnd:
    case kKeyCtrlPageDown:
      if (shift) SetMarks(current_, count() - 1, true);
      rt.speech.PlayBeep();
      current_ = count() - 1;
      return true;
    case kKeyCtrlHome:  // marks only with Shift
      if (shift) {
        SetMarks(0, current_, true);
        rt.speech.PlayBeep();
        current_ = 0;
      }
      return true;
    case kKeyCtrlEnd:  // unmarks only with Shift
      if (shift) {
        SetMarks(current_, count() - 1, false);
        current_ = count() - 1;
        rt.speech.PlayBeep();
      }
      return true;
    case kKeyCtrlF9:  // with Alt the user reads the screen and comes back
      if (!alt) return false;
      ReviewScreen(rt);
      return true;
    default:
      return !EndsMenu(code);
  }
}

MenuChoice MenuList::Run(SpeakingConsole& rt) {
  const uint8_t text_attribute = rt.console.TextAttribute();
  rt.console.MenuOpened(items_);
  current_ = start_item_ - 1;
  MenuChoice choice;
  for (;;) {
    Scroll();
    Draw(rt, text_attribute);
    Announce(rt);
    const int64_t row = OnItem() ? box_.y1 + (current_ - top_) : box_.y1;
    rt.console.MoveCursor(std::clamp<int>(box_.x1, 1, kColumns),
                          static_cast<int>(std::clamp<int64_t>(row, 1, kRows)));
    const uint8_t key = rt.console.TakeKey();
    if (key != kKeyExtended) {
      const bool ended = [&] {
        switch (key) {
          case ' ':
            if (OnItem()) SetMark(current_, !marked(current_));
            return false;
          case '*':
            SetMarks(0, count() - 1, true);
            return false;
          case '/':
            SetMarks(0, count() - 1, false);
            return false;
          case '+':
            SetMark(current_, true);
            return false;
          case '-':
            SetMark(current_, false);
            return false;
          default:
            return true;
        }
      }();
      if (!ended) continue;
      choice.key = key;
      break;
    }
    const bool shift = rt.console.LastKeyModifiers().shift;
    const uint8_t code = rt.console.TakeKey();
    const bool alt = rt.console.LastKeyModifiers().alt;
    rt.speech.StopSpeech();
    if (!ExtendedKey(rt, code, shift, alt)) {
      choice.key = code;
      choice.extended = true;
      break;
    }
    // The cursor may rest one place outside the list, where nothing is
    // highlighted or spoken; the beep says the edge was passed.
    if (current_ < 0) {
      current_ = -1;
      rt.speech.PlayBeep();
    } else if (current_ >= count()) {
      current_ = count();
      rt.speech.PlayBeep();
    }
  }
  rt.console.RestoreAttribute(text_attribute);
  rt.console.MagnifierHide();
  choice.position = current_ + 1;
  return choice;
}

void MenuList::Clear(SpeakingConsole& rt) const {
  const ConsoleWindow::QuietDrawing quiet(rt.console);
  const int first_row = static_cast<int>(std::max<int64_t>(box_.y1, 1));
  const int last_row = static_cast<int>(std::min<int64_t>(box_.y2, kRows));
  for (int row = first_row; row <= last_row; ++row) WriteBoxRow(rt, box_, row, {});
  rt.console.MoveCursor(std::clamp<int>(box_.x1, 1, kColumns), std::clamp<int>(box_.y1, 1, kRows));
}

}  // namespace morventa
