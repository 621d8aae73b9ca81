#include "interpreter/variables.h"

#include <algorithm>
#include <charconv>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "interpreter/runtime.h"

namespace morventa {
namespace {

bool IsNameChar(unsigned char c) {
  c = SimpleUpper(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLetterOrDigit(unsigned char c) { return IsAsciiLetter(c) || IsDigit(c); }

// The slot for a name already upper-cased; tells the user when the table is full.
std::optional<int> NameSlot(Runtime& rt, std::string_view upper_name) {
  const auto slot = rt.interp.variables.SlotOfName(upper_name);
  if (!slot) rt.WriteLineSpoken(Ansi("Muitas variáveis com nome no programa (máximo 101)"));
  return slot;
}

// A $name's slot, kept with the line that names it while the names last.
std::optional<int> CachedNameSlot(Runtime& rt, std::string_view upper_name, int& slot, uint32_t& generation) {
  const uint32_t now = rt.interp.variables.generation();
  if (generation == now) return slot;
  const auto found = NameSlot(rt, upper_name);
  if (found) {
    slot = *found;
    generation = now;
  }
  return found;
}

}  // namespace

std::optional<int> VariableTable::SlotOfName(std::string_view upper_name) {
  for (size_t i = 0; i < names_.size(); ++i) {
    // Compared byte by byte in place: names are a few letters long, shorter
    // than the call of a general comparison.
    const std::string& name = names_[i];
    if (name.size() != upper_name.size()) continue;
    size_t k = 0;
    while (k < name.size() && name[k] == upper_name[k]) ++k;
    if (k == name.size()) return kFirstNameSlot + static_cast<int>(i);
  }
  if (names_.size() >= kMaxNames) return std::nullopt;
  names_.emplace_back(upper_name);
  return kFirstNameSlot + static_cast<int>(names_.size() - 1);
}

void VariableTable::WriteDigits(int slot) {
  KnownNumber& known = known_[slot - kFirstSlot];
  // Eleven places hold every 32-bit number with its sign.
  const char* end = std::to_chars(known.text, known.text + sizeof known.text, known.value).ptr;
  known.size = static_cast<uint8_t>(end - known.text);
  known.text_behind = false;
  slots_[slot - kFirstSlot].assign(known.text, known.size);
}

void VariableTable::Clear() {
  for (auto& s : slots_) s.clear();
  for (auto& known : known_) {
    known.size = 0;
    known.text_behind = false;
  }
  names_.clear();
  ++generation_;
}

std::optional<int> TakeVariable(Runtime& rt, std::string_view& text) {
  text = TrimView(text);
  if (text.empty()) return std::nullopt;
  const unsigned char first = SimpleUpper(static_cast<unsigned char>(text[0]));
  if (first == '$') return TakeName(rt, text);
  if (first < 'A' || first > 'Z') return std::nullopt;
  text.remove_prefix(1);
  if (!text.empty() && IsLetterOrDigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  text = TrimView(text);
  return static_cast<int>(first);
}

std::optional<int> TakeName(Runtime& rt, std::string_view& text) {
  text.remove_prefix(1);  // the "$"
  size_t n = 0;
  char name[256];
  while (n < text.size() && IsNameChar(static_cast<unsigned char>(text[n]))) {
    if (n < sizeof name) name[n] = static_cast<char>(SimpleUpper(static_cast<unsigned char>(text[n])));
    ++n;
  }
  if (n == 0) return std::nullopt;
  // Names are short and read on every line that uses them: upper-cased on the
  // stack, copied only when very long.
  std::string long_name;
  std::string_view upper(name, n <= sizeof name ? n : 0);
  if (n > sizeof name) {
    long_name = UpperText(text.substr(0, n));
    upper = long_name;
  }
  text.remove_prefix(n);
  const auto slot = NameSlot(rt, upper);
  if (!slot) return std::nullopt;
  text = TrimView(text);
  return slot;
}

namespace {

// A number's text or a quoted text at the front, which reads no variable.
void TakeConstant(std::string_view& text, std::string& value) {
  if (text[0] != '"') {
    size_t n = 1;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    value.assign(text.substr(0, n));
    text.remove_prefix(n);
  } else {
    value.clear();
    for (;;) {
      text.remove_prefix(1);
      const size_t close = text.find('"');
      if (close == std::string_view::npos) {
        value += text;
        text = {};
        break;
      }
      value += text.substr(0, close);
      text.remove_prefix(close + 1);
      if (text.empty() || text[0] != '"') break;
      value += '"';
    }
  }
  text = TrimView(text);
}

bool StartsConstant(unsigned char first) { return first == '-' || first == '"' || (first >= '0' && first <= '9'); }

}  // namespace

bool EvaluateValue(Runtime& rt, std::string_view& text, std::string& value) {
  text = TrimView(text);
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (StartsConstant(first)) {
    TakeConstant(text, value);
    return true;
  } else if (first == '$') {
    const auto slot = TakeName(rt, text);
    if (!slot) return false;
    value = rt.interp.variables.Slot(*slot);
    return true;  // TakeName has trimmed
  } else if (IsAsciiLetter(first)) {
    value = rt.interp.variables.Slot(SimpleUpper(first));
    text.remove_prefix(1);
  } else if (first == '(') {
    text.remove_prefix(1);
    int64_t result;
    if (!EvaluateExpression(rt, text, result)) return false;
    text = TrimView(text);
    if (text.empty() || text[0] != ')') return false;
    text.remove_prefix(1);
    value = DecimalText(result);
  } else {
    return false;
  }
  text = TrimView(text);
  return true;
}

bool FitsInVariable(Runtime& rt, size_t size) {
  if (size <= kMaxTextBytes) return true;
  rt.WriteLineSpoken(Ansi("Texto longo demais para uma variável"));
  return false;
}

bool TakeQuietSuffix(std::string_view& args) {
  if (args.empty() || args.back() != '&') return false;
  args = TrimView(args.substr(0, args.size() - 1));
  return true;
}

std::optional<int> TakeChannel(std::string_view& text) {
  text = TrimView(text);
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const int channel = text[0] - '0';
  text.remove_prefix(1);
  if (!text.empty() && text[0] != ' ') return std::nullopt;
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  return channel;
}

std::optional<std::string> TakeListName(std::string_view& text) {
  text = TrimView(text);
  if (text.size() < 2 || text[0] != '[') return std::nullopt;
  text.remove_prefix(1);
  std::string name;
  for (;;) {
    if (text.empty()) return std::nullopt;
    const char c = text[0];
    text.remove_prefix(1);
    if (c == ']' && !name.empty()) return name;
    name += c;
  }
}

bool EvaluateInteger(Runtime& rt, std::string_view& text, int32_t& result) {
  std::string value;
  if (!EvaluateValue(rt, text, value)) return false;
  const auto n = CounterInteger(value);
  if (!n) return false;
  result = *n;
  return true;
}

// ---- Bracketed integer expressions ------------------------------------------

namespace {

enum class Tok : uint8_t { kEnd, kOpen, kClose, kMul, kAdd, kSub, kDiv, kNumber, kBad };

// The grammar over a source of tokens: the text itself, or the tokens of a
// stored line cut once. A source gives the next token (a variable's value
// is read when its token is reached, so names are entered in the same order
// either way) and says what a division by zero does.
template <typename Source>
class ExpressionParser {
 public:
  explicit ExpressionParser(Source& source) : source_(source) { Next(); }

  // Outcome of a rule: a value, an operand that is not there, or a failure
  // that ends the whole evaluation.
  enum class Result { kValue, kMissing, kFail };

  Result Expression(int64_t& out) {
    Result r = Term(out);
    if (r != Result::kValue) return r == Result::kMissing ? Result::kFail : r;
    while (tok_ == Tok::kAdd || tok_ == Tok::kSub) {
      const Tok op = tok_;
      Next();
      int64_t right;
      r = Term(right);
      if (r == Result::kFail) return r;
      if (r == Result::kMissing) {
        if (tok_ == Tok::kAdd || tok_ == Tok::kSub) return Result::kFail;
        break;
      }
      out = Wrap(op == Tok::kAdd ? static_cast<uint64_t>(out) + static_cast<uint64_t>(right)
                                 : static_cast<uint64_t>(out) - static_cast<uint64_t>(right));
    }
    return Result::kValue;
  }

 private:
  static int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

  Result Term(int64_t& out) {
    Result r = Factor(out);
    if (r != Result::kValue) return r;
    while (tok_ == Tok::kMul || tok_ == Tok::kDiv) {
      const Tok op = tok_;
      Next();
      int64_t right;
      r = Factor(right);
      if (r == Result::kFail) return r;
      if (r == Result::kMissing) {
        if (tok_ == Tok::kMul || tok_ == Tok::kDiv) return Result::kFail;
        break;
      }
      if (op == Tok::kMul) {
        out = Wrap(static_cast<uint64_t>(out) * static_cast<uint64_t>(right));
      } else if (right == 0) {
        if (!source_.DivisionByZero()) return Result::kFail;
      } else if (right == -1) {
        out = Wrap(0 - static_cast<uint64_t>(out));
      } else {
        out /= right;
      }
    }
    return Result::kValue;
  }

  Result Factor(int64_t& out) {
    switch (tok_) {
      case Tok::kNumber:
        out = number_;
        Next();
        return Result::kValue;
      case Tok::kOpen: {
        const Deeper deeper(depth_);
        if (depth_ > kMaxDepth) return Result::kFail;
        Next();
        const Result r = Expression(out);
        if (r != Result::kValue) return Result::kFail;
        if (tok_ != Tok::kClose) return Result::kFail;
        Next();
        return Result::kValue;
      }
      case Tok::kSub: {
        const Deeper deeper(depth_);
        if (depth_ > kMaxDepth) return Result::kFail;
        Next();
        const Result r = Factor(out);
        if (r != Result::kValue) return r;
        out = Wrap(0 - static_cast<uint64_t>(out));
        return Result::kValue;
      }
      default:
        return Result::kMissing;
    }
  }

  void Next() { tok_ = source_.Next(number_); }

  // Brackets and signs nest by recursion; deeper than this the expression
  // fails rather than exhaust the stack (no one writes a thousand brackets).
  static constexpr int kMaxDepth = 1000;
  struct Deeper {
    int& depth;
    explicit Deeper(int& d) : depth(++d) {}
    ~Deeper() { --depth; }
  };

  Source& source_;
  int depth_ = 0;
  Tok tok_ = Tok::kEnd;
  int64_t number_ = 0;
};

// Cuts one token from the front of the text: blanks (code 32 only) first.
// A variable is only noted (its slot and number are the caller's business).
struct CutToken {
  Tok tok;
  int32_t number = 0;
  size_t start = 0;  // where the token begins, blanks skipped
  size_t length = 0;
  // kNumber read from a variable: the letter's slot, or the name (without
  // "$"); a "$" without a name is a bad token.
  int letter = 0;
  std::string_view name;
  bool variable = false;
};

CutToken CutNextToken(std::string_view text, size_t at) {
  CutToken t;
  while (at < text.size() && text[at] == ' ') ++at;
  t.start = at;
  if (at == text.size()) {
    t.tok = Tok::kEnd;
    return t;
  }
  const unsigned char c = static_cast<unsigned char>(text[at]);
  t.length = 1;
  switch (c) {
    case '(': t.tok = Tok::kOpen; return t;
    case ')': t.tok = Tok::kClose; return t;
    case '*': t.tok = Tok::kMul; return t;
    case '+': t.tok = Tok::kAdd; return t;
    case '-': t.tok = Tok::kSub; return t;
    case '/': t.tok = Tok::kDiv; return t;
    default: break;
  }
  if (c >= '0' && c <= '9') {
    uint32_t v = 0;
    size_t n = at;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
      v = v * 10u + static_cast<uint32_t>(text[n] - '0');
      ++n;
    }
    t.number = static_cast<int32_t>(v);
    t.length = n - at;
    t.tok = Tok::kNumber;
    return t;
  }
  if (c == '$') {
    size_t n = at + 1;
    while (n < text.size() && IsLetterOrDigit(static_cast<unsigned char>(text[n]))) ++n;
    t.length = n - at;
    t.name = text.substr(at + 1, n - at - 1);
    t.variable = !t.name.empty();
    t.tok = t.variable ? Tok::kNumber : Tok::kBad;
    return t;
  }
  if (IsAsciiLetter(c)) {
    t.letter = SimpleUpper(c);
    t.variable = true;
    t.tok = Tok::kNumber;
    return t;
  }
  t.tok = Tok::kBad;
  return t;
}

// A variable's text as an expression's number; a bad token when it is none.
Tok VariableNumber(Runtime& rt, std::optional<int> slot, int32_t& number) {
  const auto value = slot ? CounterInteger(rt.interp.variables.Slot(*slot)) : std::nullopt;
  if (!value) return Tok::kBad;
  number = *value;
  return Tok::kNumber;
}

bool WriteDivisionByZero(Runtime& rt) {
  rt.WriteLineSpoken(Ansi("Divisão por zero"));
  return false;
}

// The text itself, cut as the parser goes.
class TextTokens {
 public:
  TextTokens(Runtime& rt, std::string_view text) : rt_(rt), text_(text) {}
  Tok Next(int64_t& number) {
    const CutToken t = CutNextToken(text_, at_);
    token_start_ = t.start;
    at_ = t.start + t.length;
    if (!t.variable) {
      number = t.number;
      return t.tok;
    }
    const std::optional<int> slot = t.letter ? std::optional<int>(t.letter) : NameSlot(rt_, UpperText(t.name));
    int32_t value = 0;
    const Tok tok = VariableNumber(rt_, slot, value);
    number = value;
    return tok;
  }
  bool DivisionByZero() { return WriteDivisionByZero(rt_); }
  // The text from the token that stopped the expression.
  std::string_view Rest() const { return text_.substr(token_start_); }

 private:
  Runtime& rt_;
  std::string_view text_;
  size_t at_ = 0;
  size_t token_start_ = 0;
};

}  // namespace

// The tokens of a bracket in a stored line, cut once.
struct CachedExpression {
  struct Token {
    Tok tok;
    bool variable = false;  // a number read from a variable
    uint8_t name = 0;       // a $name: 1 + its place in names
    int32_t number = 0;
    mutable int slot = 0;   // a letter's; a name's once found
    mutable uint32_t generation = 0;
  };
  std::vector<Token> tokens;  // up to the one that ends the expression
  std::vector<std::string> names;  // in capitals
};

Operand::Operand() = default;
Operand::Operand(Operand&&) noexcept = default;
Operand& Operand::operator=(Operand&&) noexcept = default;
Operand::~Operand() = default;

namespace {

// The cut tokens; variables read as the parser reaches them.
class StoredTokens {
 public:
  StoredTokens(Runtime& rt, const CachedExpression& e) : rt_(rt), e_(e) {}
  Tok Next(int64_t& number) {
    // Never reached (the last token stops the expression), and then no
    // success either.
    if (at_ >= e_.tokens.size()) {
      ++at_;
      return Tok::kEnd;
    }
    const CachedExpression::Token& t = e_.tokens[at_++];
    if (!t.variable) {
      number = t.number;
      return t.tok;
    }
    const std::optional<int> slot =
        t.name ? CachedNameSlot(rt_, e_.names[t.name - 1u], t.slot, t.generation) : std::optional<int>(t.slot);
    int32_t value = 0;
    const Tok tok = VariableNumber(rt_, slot, value);
    number = value;
    return tok;
  }
  bool DivisionByZero() { return WriteDivisionByZero(rt_); }
  // Which token stopped the expression (counted from 0).
  size_t stopped_at() const { return at_ - 1; }

 private:
  Runtime& rt_;
  const CachedExpression& e_;
  size_t at_ = 0;
};

// The shape alone: every variable a number, no division failing. Finds the
// token where an evaluation that succeeds stops.
class ShapeTokens {
 public:
  explicit ShapeTokens(std::string_view text) : text_(text) {}
  Tok Next(int64_t& number) {
    const CutToken t = CutNextToken(text_, at_);
    cut_.push_back(t);
    at_ = t.start + t.length;
    number = 1;
    return t.tok;
  }
  bool DivisionByZero() { return true; }
  const std::vector<CutToken>& cut() const { return cut_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::vector<CutToken> cut_;
};

}  // namespace

bool EvaluateExpression(Runtime& rt, std::string_view& text, int64_t& result) {
  TextTokens tokens(rt, text);
  ExpressionParser<TextTokens> parser(tokens);
  if (parser.Expression(result) != ExpressionParser<TextTokens>::Result::kValue) return false;
  text = tokens.Rest();
  return true;
}

// ---- Arguments read once -----------------------------------------------------

namespace {

// A $name at the front of the text, as TakeName reads it.
bool ParseName(std::string_view& text, Operand& out) {
  text.remove_prefix(1);  // the "$"
  size_t n = 0;
  while (n < text.size() && IsNameChar(static_cast<unsigned char>(text[n]))) ++n;
  if (n == 0) return false;
  out.kind = Operand::Kind::kName;
  out.text = UpperText(text.substr(0, n));
  text = TrimView(text.substr(n));
  return true;
}

// The contents of a bracket up to its ")", when an evaluation can succeed.
bool ParseExpression(std::string_view& text, Operand& out) {
  ShapeTokens shape(text);
  ExpressionParser<ShapeTokens> parser(shape);
  int64_t ignored;
  if (parser.Expression(ignored) != ExpressionParser<ShapeTokens>::Result::kValue) return false;
  const CutToken& stop = shape.cut().back();
  std::string_view rest = TrimView(text.substr(stop.start));
  if (rest.empty() || rest[0] != ')') return false;
  auto e = std::make_unique<CachedExpression>();
  e->tokens.reserve(shape.cut().size());
  for (const CutToken& t : shape.cut()) {
    CachedExpression::Token token{t.tok};
    token.number = t.number;
    token.variable = t.variable;
    token.slot = t.letter;
    if (t.variable && !t.letter) {
      if (e->names.size() == UINT8_MAX) return false;  // left to the text
      e->names.push_back(UpperText(t.name));
      token.name = static_cast<uint8_t>(e->names.size());
    }
    e->tokens.push_back(token);
  }
  out.kind = Operand::Kind::kExpression;
  out.expression = std::move(e);
  text = TrimView(rest.substr(1));
  return true;
}

}  // namespace

bool ParseVariable(std::string_view& text, Operand& out) {
  text = TrimView(text);
  if (text.empty()) return false;
  const unsigned char first = SimpleUpper(static_cast<unsigned char>(text[0]));
  if (first == '$') return ParseName(text, out);
  if (first < 'A' || first > 'Z') return false;
  text.remove_prefix(1);
  if (!text.empty() && IsLetterOrDigit(static_cast<unsigned char>(text[0]))) return false;
  out.kind = Operand::Kind::kLetter;
  out.slot = first;
  text = TrimView(text);
  return true;
}

bool ParseValue(std::string_view& text, Operand& out) {
  text = TrimView(text);
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (first == '$') return ParseName(text, out);
  if (IsAsciiLetter(first)) {
    out.kind = Operand::Kind::kLetter;
    out.slot = SimpleUpper(first);
    text = TrimView(text.substr(1));
    return true;
  }
  if (first == '(') {
    text.remove_prefix(1);
    return ParseExpression(text, out);
  }
  if (!StartsConstant(first)) return false;
  out.kind = Operand::Kind::kText;
  TakeConstant(text, out.text);
  const auto integer = ToInteger(out.text);
  out.is_integer = integer.has_value();
  out.integer = integer.value_or(0);
  out.is_digits =
      out.is_integer && !out.text.empty() &&
      std::all_of(out.text.begin(), out.text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return true;
}

std::optional<int> ResolveVariable(Runtime& rt, const Operand& variable) {
  if (variable.kind == Operand::Kind::kLetter) return variable.slot;
  return CachedNameSlot(rt, variable.text, variable.slot, variable.generation);
}

bool OperandValue(Runtime& rt, const Operand& operand, std::string& scratch, std::string_view& value) {
  switch (operand.kind) {
    case Operand::Kind::kText:
      value = operand.text;
      return true;
    case Operand::Kind::kLetter:
    case Operand::Kind::kName: {
      const auto slot = ResolveVariable(rt, operand);
      if (!slot) return false;
      value = rt.interp.variables.Slot(*slot);
      return true;
    }
    case Operand::Kind::kExpression: {
      StoredTokens tokens(rt, *operand.expression);
      ExpressionParser<StoredTokens> parser(tokens);
      int64_t result;
      if (parser.Expression(result) != ExpressionParser<StoredTokens>::Result::kValue) return false;
      // Stopped early by a variable that holds no number: the bracket is
      // not closed there.
      if (tokens.stopped_at() + 1 != operand.expression->tokens.size()) return false;
      scratch = DecimalText(result);
      value = scratch;
      return true;
    }
  }
  return false;
}

bool OperandText(Runtime& rt, const Operand& operand, std::string& text) {
  std::string_view value;
  if (!OperandValue(rt, operand, text, value)) return false;
  if (value.data() != text.data()) text.assign(value);
  return true;
}

bool OperandInteger(Runtime& rt, const Operand& operand, int32_t& result) {
  if (operand.kind == Operand::Kind::kText) {
    result = operand.integer;
    return operand.is_integer;
  }
  if (operand.kind != Operand::Kind::kExpression) {
    const auto slot = ResolveVariable(rt, operand);
    if (!slot) return false;
    const auto n = rt.interp.variables.SlotInteger(*slot);
    if (!n) return false;
    result = *n;
    return true;
  }
  std::string scratch;
  std::string_view value;
  if (!OperandValue(rt, operand, scratch, value)) return false;
  const auto n = CounterInteger(value);
  if (!n) return false;
  result = *n;
  return true;
}

}  // namespace morventa
