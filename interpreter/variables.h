// Script variables and the scanners every command reads its arguments with.
// Each scanner consumes what it recognises from the front of the argument and
// leaves the rest trimmed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.h"

namespace morventa {

class Runtime;

// ToInteger, with the usual case inline: a loop's counter or sum, digits
// with or without a minus sign in front.
inline std::optional<int32_t> CounterInteger(std::string_view text) {
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == first || text.size() - first > 10) return ToInteger(text);
  int64_t v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
    if (digit > 9) return ToInteger(text);
    v = v * 10 + digit;
  }
  if (first) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

class VariableTable {
 public:
  static constexpr int kFirstSlot = 65;   // "A"
  static constexpr int kFirstNameSlot = 91;
  static constexpr int kSlotCount = 127;  // 26 letters and 101 names
  static constexpr size_t kMaxNames = kSlotCount - (kFirstNameSlot - kFirstSlot);

  // The slot's text, the only way to it: a number set by SetSlotInteger
  // and not yet read as text is written out as digits first.
  std::string& Slot(int slot) {
    if (known_[slot - kFirstSlot].text_behind) WriteDigits(slot);
    return slots_[slot - kFirstSlot];
  }
  // The slot's text as a number (CounterInteger). A number read from the
  // text is kept beside the exact text it came from and used only while the
  // slot still holds that very text, so whatever changes the text through
  // Slot needs to know nothing of it; a number set by SetSlotInteger is the
  // slot's value until Slot writes its digits.
  std::optional<int32_t> SlotInteger(int slot) {
    int32_t value;
    if (PlainInteger(slot, value)) return value;
    return CounterInteger(Slot(slot));
  }
  // Whether the slot's text is a number and nothing else (a minus sign or
  // none, then one to ten digits) that fits in 32 bits; its value.
  bool PlainInteger(int slot, int32_t& value);
  // PlainInteger without the minus sign: digits only, whose comparison as
  // texts is the comparison of their values.
  bool DigitsInteger(int slot, int32_t& value) {
    if (!PlainInteger(slot, value)) return false;
    return known_[slot - kFirstSlot].text_behind ? value >= 0 : slots_[slot - kFirstSlot][0] != '-';
  }
  // The slot holds n, as DecimalText writes it. The digits are written only
  // when the text is read: a loop's counter and sum stay numbers.
  void SetSlotInteger(int slot, int32_t n) {
    KnownNumber& known = known_[slot - kFirstSlot];
    known.value = n;
    known.text_behind = true;
  }
  // The slot of an upper-cased name, entering it on first use; none when the
  // table is full.
  std::optional<int> SlotOfName(std::string_view upper_name);
  void Clear();
  // Changes whenever the names are forgotten: a slot found for a name stays
  // that name's slot while this stays the same.
  uint32_t generation() const { return generation_; }

 private:
  std::array<std::string, kSlotCount> slots_;
  // A number and the text it was read from or written as: a sign and up to
  // ten digits, the whole text. size 0: none.
  struct KnownNumber {
    uint8_t size = 0;
    // value is newer than the text, which Slot must bring up to date.
    bool text_behind = false;
    char text[11] = {};
    int32_t value = 0;
  };
  void WriteDigits(int slot);

  std::array<KnownNumber, kSlotCount> known_;
  std::vector<std::string> names_;
  uint32_t generation_ = 1;
};

// Whether a text of this size may go into a variable (kMaxTextBytes); when
// not, says so and the command fails.
bool FitsInVariable(Runtime& rt, size_t size);

std::optional<int> TakeVariable(Runtime& rt, std::string_view& text);
std::optional<int> TakeName(Runtime& rt, std::string_view& text);
bool EvaluateValue(Runtime& rt, std::string_view& text, std::string& value);
// The quiet suffix: a final "&" on the line, removed with the blanks before
// it. True when it was there.
bool TakeQuietSuffix(std::string_view& args);
// A channel "#0".."#9"; returns the digit.
std::optional<int> TakeChannel(std::string_view& text);
std::optional<std::string> TakeListName(std::string_view& text);
// The bracketed expression after its "(" ; text is left at the first token
// that could not continue it.
bool EvaluateExpression(Runtime& rt, std::string_view& text, int64_t& result);

inline bool VariableTable::PlainInteger(int slot, int32_t& value) {
  KnownNumber& known = known_[slot - kFirstSlot];
  if (known.text_behind) {
    value = known.value;
    return true;
  }
  const std::string& text = slots_[slot - kFirstSlot];
  if (known.size == text.size() && known.size != 0) {
    size_t k = 0;
    while (k < text.size() && text[k] == known.text[k]) ++k;
    if (k == text.size()) {
      value = known.value;
      return true;
    }
  }
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == first || text.size() - first > 10) return false;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto n = CounterInteger(text);
  if (!n) return false;
  known.size = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), known.text);
  known.value = value = *n;
  return true;
}

// Reads a value and converts it to an integer; fails when either fails.
bool EvaluateInteger(Runtime& rt, std::string_view& text, int32_t& result);

// ---- Arguments read once -----------------------------------------------------
// A line's text never changes while it is stored, so what the scanners find
// in it can be worked out once and kept with the line. Only what the text
// alone decides is kept: a $name still gets its slot the first time the line
// is run (names take their slots in the order of first use), and variables
// are read again every time.

struct CachedExpression;

// A value (what EvaluateValue reads) or a variable (what TakeVariable reads).
struct Operand {
  Operand();
  Operand(Operand&&) noexcept;
  Operand& operator=(Operand&&) noexcept;
  ~Operand();

  enum class Kind : uint8_t { kText, kLetter, kName, kExpression };
  Kind kind = Kind::kText;
  bool is_integer = false;  // kText: the text is a number, this one
  bool is_digits = false;   // kText: and written in digits alone
  int32_t integer = 0;
  mutable int slot = 0;  // a letter's slot; a name's once found
  mutable uint32_t generation = 0;  // of the names the slot was found among
  std::string text;  // kText: the value; kName: the name in capitals
  std::unique_ptr<const CachedExpression> expression;
};

// A variable operand's slot when it is known without looking: a letter's,
// or a name's found among the names there are now. Otherwise
// ResolveVariable finds it.
inline bool FoundSlot(const VariableTable& variables, const Operand& variable, int& slot) {
  if (variable.kind != Operand::Kind::kLetter &&
      (variable.kind != Operand::Kind::kName || variable.generation != variables.generation()))
    return false;
  slot = variable.slot;
  return true;
}

// OperandInteger's answer where it comes at once: a constant number, or a
// variable found already holding a number and nothing else; with
// digits_only, only a number written in digits alone. False: ask
// OperandInteger, which gives every other answer and failure.
inline bool QuickInteger(VariableTable& variables, const Operand& operand, int32_t& result,
                         bool digits_only = false) {
  if (operand.kind == Operand::Kind::kText) {
    result = operand.integer;
    return digits_only ? operand.is_digits : operand.is_integer;
  }
  int slot;
  if (!FoundSlot(variables, operand, slot)) return false;
  return digits_only ? variables.DigitsInteger(slot, result) : variables.PlainInteger(slot, result);
}

// The same rules as TakeVariable and EvaluateValue, without touching a
// variable; false where the scanner would fail whatever the variables hold
// (the caller then leaves the line to its handler).
bool ParseVariable(std::string_view& text, Operand& out);
bool ParseValue(std::string_view& text, Operand& out);

// A variable operand's slot; a new $name enters the table now, as TakeName
// does, with the same message when it is full.
std::optional<int> ResolveVariable(Runtime& rt, const Operand& variable);
// The value, as EvaluateValue would give it. The view is valid until a
// variable or the scratch text changes.
bool OperandValue(Runtime& rt, const Operand& operand, std::string& scratch, std::string_view& value);
bool OperandInteger(Runtime& rt, const Operand& operand, int32_t& result);
// The value as a text of its own.
bool OperandText(Runtime& rt, const Operand& operand, std::string& text);

}  // namespace morventa
