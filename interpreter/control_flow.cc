#include "interpreter/control_flow.h"

#include <algorithm>

#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "interpreter/core_commands.h"
#include "interpreter/dispatch.h"
#include "interpreter/line_cache.h"
#include "interpreter/runtime.h"

namespace morventa {
namespace {

enum class Op { kGe, kLe, kSame, kNe, kContains, kStartsWith, kEndsWith, kIn, kEq, kLt, kGt };

struct Operator {
  std::string_view text;  // compared after UpperText
  Op op;
};

// Tested in this order: longer operators first, so "<=" is never read as "<".
constexpr Operator kOperators[] = {
    {">=", Op::kGe}, {"<=", Op::kLe},         {"==", Op::kSame},     {"<>", Op::kNe},
    {"*=*", Op::kContains}, {"=*", Op::kStartsWith}, {"*=", Op::kEndsWith}, {"EM", Op::kIn},
    {"=", Op::kEq},  {"<", Op::kLt},          {">", Op::kGt},
};

// 1-based position of the first occurrence of needle, 0 when absent.
size_t Position(std::string_view hay, std::string_view needle) {
  const size_t at = hay.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

// A label argument: "@name" (no blank allowed) or a value naming the label.
bool TakeLabelArgument(Runtime& rt, std::string_view args, std::string& label) {
  if (!args.empty() && args[0] == '@') {
    label.assign(args.substr(1));
    return label.find(' ') == std::string::npos;
  }
  if (!EvaluateValue(rt, args, label)) return false;
  return args.empty();
}

// Upper-cases the caller's own copy of the label in place.
bool JumpToLabel(Runtime& rt, std::string& label) {
  for (char& c : label) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  const int line = rt.interp.script.FindLabel(label);
  if (line == 0) return false;
  rt.interp.current_line = line;
  return true;
}

void FindBlockEnd(Runtime& rt, ScriptStore::Block block) {
  const int end = rt.interp.script.NextBlockEnd(rt.interp.current_line, block);
  rt.interp.current_line = end ? end : rt.interp.script.line_count() + 1;
}

void SkipFalseBlock(Runtime& rt) {
  InterpreterState& s = rt.interp;
  int depth = 1;
  for (int n = s.current_line + 1; n <= s.script.line_count(); ++n) {
    const std::string& line = s.script.Normalised(n);
    if (line.compare(0, 3, "SE ") == 0) {
      std::string_view rest = std::string_view(line).substr(3);
      bool ignored;
      if (EvaluateCondition(rt, rest, ignored) && rest.empty()) ++depth;
    } else if (line == "FIM SE") {
      if (--depth == 0) {
        s.current_line = n;
        return;
      }
    } else if ((line == "SENAO" || line == "SEN\xC3O") && depth == 1) {
      s.current_line = n;
      return;
    }
  }
  s.current_line = s.script.line_count() + 1;
}

// A value's comparison form (ComparisonForm) read one character at a time in
// place: conditions run in every loop, and building the two forms cost more
// than the comparison itself.
class FormReader {
 public:
  explicit FormReader(std::string_view value) : value_(value) {
    numeric_ = true;
    for (char c : value) {
      if (c < '0' || c > '9') {
        numeric_ = false;
        break;
      }
    }
    if (numeric_) {
      // Twenty zeros in front, then the last 21 characters.
      const size_t padded = 20 + value.size();
      skip_ = padded > 21 ? padded - 21 : 0;
      size_ = padded - skip_;
    } else {
      size_ = value.size();
    }
  }
  size_t size() const { return size_; }
  unsigned char operator[](size_t i) const {
    if (!numeric_) return UpperChar(static_cast<unsigned char>(value_[i]));
    const size_t k = i + skip_;
    return k < 20 ? '0' : static_cast<unsigned char>(value_[k - 20]);
  }

 private:
  std::string_view value_;
  bool numeric_;
  size_t skip_ = 0;
  size_t size_;
};

bool AllDigits(std::string_view value) {
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

// Equal-length runs of bytes compared as unsigned, reduced to a sign.
int CompareBytes(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  return 0;
}

// ComparisonForm(a).compare(ComparisonForm(b)), reduced to its sign.
int CompareForms(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && AllDigits(a) && AllDigits(b)) {
    // Two numbers, the usual case in loops: both forms are 21 characters, the
    // last 21 digits with zeros in front, so only the digits need comparing.
    if (a.size() > 21) a.remove_prefix(a.size() - 21);
    if (b.size() > 21) b.remove_prefix(b.size() - 21);
    const int flip = a.size() < b.size() ? 1 : -1;  // make a the longer one
    if (flip == 1) std::swap(a, b);
    // The longer one's extra leading digits stand against zeros.
    const size_t extra = a.size() - b.size();
    for (size_t i = 0; i < extra; ++i) {
      if (a[i] != '0') return -flip;
    }
    return -flip * CompareBytes(a.substr(extra), b);
  }
  const FormReader fa(a), fb(b);
  const size_t common = std::min(fa.size(), fb.size());
  for (size_t i = 0; i < common; ++i) {
    if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
  }
  return fa.size() < fb.size() ? -1 : (fa.size() > fb.size() ? 1 : 0);
}

// A line run by another line (single-line SE, CMD), within the nesting bound.
template <typename Execute>
bool Nested(Runtime& rt, Execute execute) {
  int& nesting = rt.interp.nesting;
  if (nesting >= InterpreterState::kMaxNesting) return false;
  ++nesting;
  const ScopeExit leave([&nesting] { --nesting; });
  return execute();
}

bool ExecuteNested(Runtime& rt, std::string_view line) {
  return Nested(rt, [&] { return ExecuteLine(rt, line, true); });
}

// One round of REPETE on the loop variable's slot: from 0, or on from the
// variable's number; the limit is read after the variable.
template <typename ReadLimit>
bool RepeteRound(Runtime& rt, int slot, bool continuing, ReadLimit read_limit) {
  VariableTable& variables = rt.interp.variables;
  int64_t start = 0;
  if (continuing) {
    const auto n = variables.SlotInteger(slot);
    if (!n) return false;
    start = *n;
  }
  int32_t limit;
  if (!read_limit(limit)) return false;
  if (start < INT32_MAX) {
    variables.SetSlotInteger(slot, static_cast<int32_t>(start + 1));
  } else {
    // One beyond 32 bits is written as it is; the next round refuses it.
    variables.Slot(slot) = DecimalText(start + 1);
  }
  if (limit < start + 1) FindBlockEnd(rt, ScriptStore::Block::kRepete);
  return true;
}

bool Repete(Runtime& rt, std::string_view args, bool continuing) {
  const auto slot = TakeVariable(rt, args);
  if (!slot || args.empty()) return false;
  return RepeteRound(rt, *slot, continuing, [&](int32_t& limit) { return EvaluateInteger(rt, args, limit); });
}

class RepeteArgs : public CompiledArgs {
 public:
  Operand variable, limit;
  bool Run(Runtime& rt) const override { return Round(rt, false); }
  bool Round(Runtime& rt, bool continuing) const {
    // The round of a counter that holds a number, under a limit that is one.
    VariableTable& variables = rt.interp.variables;
    int found;
    int32_t counter;
    if (continuing && limit.kind == Operand::Kind::kText && limit.is_integer &&
        FoundSlot(variables, variable, found) && variables.PlainInteger(found, counter) &&
        counter < INT32_MAX) {
      variables.SetSlotInteger(found, counter + 1);
      if (limit.integer < counter + 1) FindBlockEnd(rt, ScriptStore::Block::kRepete);
      return true;
    }
    const auto slot = ResolveVariable(rt, variable);
    if (!slot) return false;
    return RepeteRound(rt, *slot, continuing, [&](int32_t& n) { return OperandInteger(rt, limit, n); });
  }
};

// FIM REPETE: the REPETE line above runs again with the switch on.
bool RepeteAgain(Runtime& rt) {
  InterpreterState& s = rt.interp;
  const int start = s.script.PreviousBlockStart(s.current_line, ScriptStore::Block::kRepete);
  if (start == 0) return false;
  s.current_line = start;
  const CachedLine& line = s.lines.Line(s.script, start, rt.commands);
  if (line.handler == RepeteCommand && line.compiled)
    return static_cast<const RepeteArgs&>(*line.compiled).Round(rt, true);
  return Repete(rt, line.args, true);
}

// FIM REPETE of a stored line: its REPETE is found once. Both lines' cache
// entries go together when any stored line changes, so the one kept here
// lives as long as this.
class FimRepeteArgs : public CompiledArgs {
 public:
  bool Run(Runtime& rt) const override {
    InterpreterState& s = rt.interp;
    if (repete_ == nullptr) {
      const int start = s.script.PreviousBlockStart(s.current_line, ScriptStore::Block::kRepete);
      if (start == 0) return false;
      const CachedLine& line = s.lines.Line(s.script, start, rt.commands);
      if (line.handler != RepeteCommand || !line.compiled) return RepeteAgain(rt);
      start_ = start;
      repete_ = static_cast<const RepeteArgs*>(line.compiled.get());
    }
    s.current_line = start_;
    return repete_->Round(rt, true);
  }

 private:
  mutable int start_ = 0;
  mutable const RepeteArgs* repete_ = nullptr;
};

bool EnquantoAgain(Runtime& rt) {
  InterpreterState& s = rt.interp;
  const int start = s.script.PreviousBlockStart(s.current_line, ScriptStore::Block::kEnquanto);
  if (start == 0) return false;
  s.current_line = start - 1;
  return true;
}

}  // namespace

std::string ComparisonForm(std::string_view value) {
  std::string form = UpperText(value);
  for (char c : form)
    if (c < '0' || c > '9') return form;
  // Twenty zeros in front, then the last 21 characters: the empty text keeps
  // just the twenty zeros.
  std::string padded = std::string(20, '0') + form;
  return padded.size() > 21 ? padded.substr(padded.size() - 21) : padded;
}

namespace {

const Operator* TakeOperator(std::string_view& text) {
  for (const auto& candidate : kOperators) {
    if (StartsWithUpper(text, candidate.text)) {
      text = TrimView(text.substr(candidate.text.size()));
      return &candidate;
    }
  }
  return nullptr;
}

bool TakeNegation(std::string_view& text, bool& negate) {
  negate = false;
  if (StartsWithUpper(text, "N\xC3O") || StartsWithUpper(text, "NAO")) {
    text = TrimView(text.substr(3));
    if (text.empty()) return false;
    negate = true;
  }
  return true;
}

bool InList(const ListRecord& list, std::string_view a) {
  const std::string form = ComparisonForm(a);
  for (const auto& item : list.items) {
    if (ComparisonForm(item) == form) return true;
  }
  return false;
}

bool Compare(Op op, std::string_view a, std::string_view b) {
  switch (op) {
    case Op::kSame: return a == b;
    case Op::kContains: return !b.empty() && a.find(b) != std::string::npos;
    case Op::kStartsWith: return !b.empty() && Position(a, b) == 1;
    case Op::kEndsWith:
      return !b.empty() && static_cast<int64_t>(Position(a, b)) ==
                               static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()) + 1;
    default: break;
  }
  const int cmp = CompareForms(a, b);
  switch (op) {
    case Op::kEq: return cmp == 0;
    case Op::kNe: return cmp != 0;
    case Op::kLt: return cmp < 0;
    case Op::kGt: return cmp > 0;
    case Op::kLe: return cmp <= 0;
    case Op::kGe: return cmp >= 0;
    default: return false;
  }
}

// A condition of a stored line, read once.
struct CompiledCondition {
  bool negate = false;
  Op op = Op::kEq;
  Operand a, b;  // for EM, b's text is the list's name
  // An operator that compares comparison forms, and what the condition,
  // negation included, comes to as a's form is below, equal to or above b's.
  bool numeric = false;
  bool when_less = false, when_equal = false, when_greater = false;
};

bool ParseCondition(std::string_view& text, CompiledCondition& c) {
  if (text.empty() || !TakeNegation(text, c.negate)) return false;
  if (!ParseValue(text, c.a) || text.empty()) return false;
  const Operator* found = TakeOperator(text);
  if (!found || text.empty()) return false;
  c.op = found->op;
  c.numeric = c.op == Op::kEq || c.op == Op::kNe || c.op == Op::kLt || c.op == Op::kGt ||
              c.op == Op::kLe || c.op == Op::kGe;
  c.when_less = (c.op == Op::kNe || c.op == Op::kLt || c.op == Op::kLe) != c.negate;
  c.when_equal = (c.op == Op::kEq || c.op == Op::kLe || c.op == Op::kGe) != c.negate;
  c.when_greater = (c.op == Op::kNe || c.op == Op::kGt || c.op == Op::kGe) != c.negate;
  if (c.op == Op::kIn) {
    auto name = TakeListName(text);
    if (!name) return false;
    c.b.text = std::move(*name);
  } else if (!ParseValue(text, c.b)) {
    return false;
  }
  text = TrimView(text);
  return true;
}

// The usual condition of a loop, two numbers written in digits alone: their
// comparison forms compare as the numbers do, and neither text is read.
// False when CheckCondition must answer.
inline bool QuickCondition(VariableTable& variables, const CompiledCondition& c, bool& result) {
  int32_t a, b;
  if (!c.numeric || !QuickInteger(variables, c.a, a, true) ||
      !QuickInteger(variables, c.b, b, true))
    return false;
  result = a < b ? c.when_less : (a > b ? c.when_greater : c.when_equal);
  return true;
}

bool CheckCondition(Runtime& rt, const CompiledCondition& c, bool& result) {
  std::string scratch_a, scratch_b;
  std::string_view a, b;
  if (!OperandValue(rt, c.a, scratch_a, a)) return false;
  bool truth;
  if (c.op == Op::kIn) {
    const ListRecord* list = rt.interp.FindList(c.b.text);
    if (!list) return false;
    truth = InList(*list, a);
  } else {
    if (!OperandValue(rt, c.b, scratch_b, b)) return false;
    truth = Compare(c.op, a, b);
  }
  result = c.negate ? !truth : truth;
  return true;
}

class SeArgs : public CompiledArgs {
 public:
  CompiledCondition condition;
  std::unique_ptr<CachedLine> command;  // none: a block SE
  bool Run(Runtime& rt) const override {
    bool truth;
    if (!QuickCondition(rt.interp.variables, condition, truth) &&
        !CheckCondition(rt, condition, truth))
      return false;
    if (command) return truth ? Nested(rt, [&] { return ExecuteCachedLine(rt, *command, true); }) : true;
    if (!truth) SkipFalseBlock(rt);
    return true;
  }
};

class EnquantoArgs : public CompiledArgs {
 public:
  CompiledCondition condition;
  bool Run(Runtime& rt) const override {
    bool truth;
    if (!QuickCondition(rt.interp.variables, condition, truth) &&
        !CheckCondition(rt, condition, truth))
      return false;
    if (!truth) FindBlockEnd(rt, ScriptStore::Block::kEnquanto);
    return true;
  }
};

class FimArgs : public CompiledArgs {
 public:
  bool (*again)(Runtime&) = nullptr;  // none: FIM SE or another word
  bool Run(Runtime& rt) const override { return again ? again(rt) : true; }
};

// The label of DESVIA and CHAMA, read once: "@name", or a value.
class LabelArgs : public CompiledArgs {
 public:
  bool named = false;
  std::string upper;  // "@name": the name in capitals
  mutable int line = -1;  // its line once looked up; 0: none
  Operand value;

  bool Parse(std::string_view args) {
    if (!args.empty() && args[0] == '@') {
      named = true;
      upper = UpperText(args.substr(1));
      return upper.find(' ') == std::string::npos;
    }
    return ParseValue(args, value) && args.empty();
  }
  // The label's name when it comes from a value.
  bool Read(Runtime& rt, std::string& label) const { return named || OperandText(rt, value, label); }
  bool Jump(Runtime& rt, std::string& label) const {
    if (!named) return JumpToLabel(rt, label);
    if (line < 0) line = rt.interp.script.LabelLine(upper);
    if (line == 0 || line > rt.interp.script.line_count()) return false;
    rt.interp.current_line = line;
    return true;
  }
};

class DesviaArgs : public LabelArgs {
 public:
  bool Run(Runtime& rt) const override {
    if (named && line > 0 && line <= rt.interp.script.line_count()) {
      rt.interp.current_line = line;
      return true;
    }
    std::string label;
    return Read(rt, label) && Jump(rt, label);
  }
};

bool Call(Runtime& rt, std::string& label, const LabelArgs* compiled);

class ChamaArgs : public LabelArgs {
 public:
  bool Run(Runtime& rt) const override {
    std::string label;
    return Read(rt, label) && Call(rt, label, this);
  }
};

// CHAMA once its label is read.
bool Call(Runtime& rt, std::string& label, const LabelArgs* compiled) {
  auto& stack = rt.interp.return_stack;
  if (stack.size() >= InterpreterState::kMaxReturns) {
    rt.WriteLineSpoken("Muitas chamadas sem retorno");
    return false;
  }
  stack.push_back(rt.interp.current_line);
  return compiled ? compiled->Jump(rt, label) : JumpToLabel(rt, label);
}

template <typename Args>
std::unique_ptr<CompiledArgs> CompileLabel(std::string_view args) {
  auto compiled = std::make_unique<Args>();
  if (!compiled->Parse(args)) return nullptr;
  return compiled;
}

template <typename Args>
std::unique_ptr<CompiledArgs> CompileCondition(std::string_view& args) {
  auto compiled = std::make_unique<Args>();
  if (!ParseCondition(args, compiled->condition)) return nullptr;
  return compiled;
}

}  // namespace

bool EvaluateCondition(Runtime& rt, std::string_view& text, bool& result) {
  if (text.empty()) return false;
  bool negate;
  if (!TakeNegation(text, negate)) return false;
  std::string a;
  if (!EvaluateValue(rt, text, a) || text.empty()) return false;
  const Operator* found = TakeOperator(text);
  if (!found || text.empty()) return false;
  bool truth = false;
  if (found->op == Op::kIn) {
    const auto name = TakeListName(text);
    if (!name) return false;
    const ListRecord* list = rt.interp.FindList(*name);
    if (!list) return false;
    truth = InList(*list, a);
  } else {
    std::string b;
    if (!EvaluateValue(rt, text, b)) return false;
    truth = Compare(found->op, a, b);
  }
  result = negate ? !truth : truth;
  text = TrimView(text);
  return true;
}

bool DesviaCommand(Runtime& rt, std::string_view args) {
  std::string label;
  return TakeLabelArgument(rt, args, label) && JumpToLabel(rt, label);
}

bool ChamaCommand(Runtime& rt, std::string_view args) {
  std::string label;
  return TakeLabelArgument(rt, args, label) && Call(rt, label, nullptr);
}

bool RetornaCommand(Runtime& rt, std::string_view args) {
  if (!args.empty()) return false;
  auto& stack = rt.interp.return_stack;
  if (stack.empty()) {
    rt.WriteLineSpoken(Ansi("Retorno sem chamada"));
    return false;
  }
  rt.interp.current_line = stack.back();
  stack.pop_back();
  return true;
}

bool TerminaCommand(Runtime& rt, std::string_view args) {
  rt.interp.stop_flag = true;
  rt.interp.quiet_end = EqualsUpper(args, "MUDO");
  return true;
}

bool CmdCommand(Runtime& rt, std::string_view args) {
  std::string line;
  if (!EvaluateValue(rt, args, line) || !args.empty()) return false;
  return ExecuteNested(rt, line);
}

bool SeCommand(Runtime& rt, std::string_view args) {
  bool truth;
  if (!EvaluateCondition(rt, args, truth)) return false;
  if (!args.empty()) return truth ? ExecuteNested(rt, args) : true;
  if (!truth) SkipFalseBlock(rt);
  return true;
}

bool SenaoCommand(Runtime& rt, std::string_view args) {
  if (!args.empty()) return false;
  FindBlockEnd(rt, ScriptStore::Block::kSe);
  return true;
}

bool EnquantoCommand(Runtime& rt, std::string_view args) {
  bool truth;
  if (!EvaluateCondition(rt, args, truth)) return false;
  if (!truth) FindBlockEnd(rt, ScriptStore::Block::kEnquanto);
  return true;
}

bool RepeteCommand(Runtime& rt, std::string_view args) { return Repete(rt, args, false); }

bool FimCommand(Runtime& rt, std::string_view args) {
  // Compared in place: FIM closes every round of every loop.
  if (args.empty()) return false;
  if (EqualsUpper(args, "ENQUANTO")) return EnquantoAgain(rt);
  if (EqualsUpper(args, "REPETE")) return RepeteAgain(rt);
  return true;
}

std::unique_ptr<CompiledArgs> CompileDesvia(std::string_view args, const CommandTable&) {
  return CompileLabel<DesviaArgs>(args);
}

std::unique_ptr<CompiledArgs> CompileChama(std::string_view args, const CommandTable&) {
  return CompileLabel<ChamaArgs>(args);
}

std::unique_ptr<CompiledArgs> CompileSe(std::string_view args, const CommandTable& commands) {
  auto se = CompileCondition<SeArgs>(args);
  if (se && !args.empty()) static_cast<SeArgs&>(*se).command = std::make_unique<CachedLine>(CutLine(args, commands));
  return se;
}

std::unique_ptr<CompiledArgs> CompileEnquanto(std::string_view args, const CommandTable&) {
  return CompileCondition<EnquantoArgs>(args);
}

std::unique_ptr<CompiledArgs> CompileRepete(std::string_view args, const CommandTable&) {
  auto repete = std::make_unique<RepeteArgs>();
  if (!ParseVariable(args, repete->variable) || args.empty() || !ParseValue(args, repete->limit)) return nullptr;
  return repete;
}

std::unique_ptr<CompiledArgs> CompileFim(std::string_view args, const CommandTable&) {
  if (args.empty()) return nullptr;
  auto fim = std::make_unique<FimArgs>();
  if (EqualsUpper(args, "ENQUANTO")) fim->again = EnquantoAgain;
  if (EqualsUpper(args, "REPETE")) return std::make_unique<FimRepeteArgs>();
  return fim;
}

}  // namespace morventa
