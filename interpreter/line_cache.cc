#include "interpreter/line_cache.h"

#include "base/text_rules.h"
#include "interpreter/core_commands.h"
#include "interpreter/script_store.h"

namespace morventa {
namespace {

// The commands whose arguments are worked out once: the ones loops are made of.
constexpr CompiledCommand kCompiledCommands[] = {
    {SejaCommand, CompileSeja},         {SomaCommand, CompileSoma},
    {SeCommand, CompileSe},             {EnquantoCommand, CompileEnquanto},
    {RepeteCommand, CompileRepete},     {FimCommand, CompileFim},
    {DesviaCommand, CompileDesvia},     {ChamaCommand, CompileChama},
};

}  // namespace

CachedLine CutLine(std::string_view line, const CommandTable& commands) {
  CachedLine cut;
  cut.cut = true;
  line = TrimView(line);
  if (line.empty() || line[0] == '*' || line[0] == '@') {
    cut.skip = true;
    return cut;
  }
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  for (char c : word) cut.word += static_cast<char>(SimpleUpper(static_cast<unsigned char>(c)));
  cut.block_word = IsBlockWord(cut.word);
  cut.args = TrimView(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
  cut.handler = FindHandler(commands, cut.word);
  for (const CompiledCommand& c : kCompiledCommands) {
    if (c.handler == cut.handler) {
      cut.compiled = c.compile(cut.args, commands);
      break;
    }
  }
  return cut;
}

const CachedLine& LineCache::Cut(const ScriptStore& store, int n, const CommandTable& commands) {
  if (revision_ != store.revision()) {
    lines_.clear();
    lines_.resize(static_cast<size_t>(store.stored_lines()) + 1);
    revision_ = store.revision();
  }
  const size_t at = static_cast<size_t>(n);
  if (lines_.size() <= at) lines_.resize(at + 1);  // never while a line runs: n is a stored line
  count_ = lines_.size();
  if (!lines_[at].cut) lines_[at] = CutLine(store.Line(n), commands);
  return lines_[at];
}

}  // namespace morventa
