#include "interpreter/dispatch.h"

#include <new>
#include <stdexcept>
#include <string>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "interpreter/core_commands.h"
#include "interpreter/line_cache.h"
#include "interpreter/runtime.h"

namespace morventa {

bool IsBlockWord(std::string_view word) {
  return word == "REPETE" || word == "ENQUANTO" || word == "SENAO" || word == "SEN\xC3O" ||
         word == "FIM";
}

CommandTable::CommandTable(std::initializer_list<std::span<const Command>> groups) {
  for (const auto& rows : groups) {
    for (const Command& c : rows) {
      if (c.keyword.empty() || c.keyword.size() > kLongestKeyword || Find(c.keyword)) {
        throw std::logic_error("command keyword empty, too long or twice in the table");
      }
      by_first_[static_cast<unsigned char>(c.keyword[0])].push_back(&c);
    }
  }
}

CommandHandler CommandTable::Find(std::string_view upper_word) const {
  if (upper_word.empty()) return nullptr;
  for (const Command* c : by_first_[static_cast<unsigned char>(upper_word[0])]) {
    // In place, byte by byte: keywords are too short to be worth a call.
    if (c->keyword.size() != upper_word.size()) continue;
    size_t i = 1;
    while (i < upper_word.size() && c->keyword[i] == upper_word[i]) ++i;
    if (i == upper_word.size()) return c->handler;
  }
  return nullptr;
}

bool ExecuteLine(Runtime& rt, std::string_view line, bool nested) {
  line = TrimView(line);
  if (line.empty() || line[0] == '*' || line[0] == '@') return true;
  std::string& word = rt.interp.command_word_text;
  word.clear();
  size_t i = 0;
  for (; i < line.size(); ++i) {
    if (line[i] == ' ') {
      ++i;
      break;
    }
    word += static_cast<char>(SimpleUpper(static_cast<unsigned char>(line[i])));
  }
  const std::string_view args = line.substr(i);
  rt.interp.command_word = word;
  if (nested && IsBlockWord(word)) return false;
  const bool ok = Dispatch(rt, word, args);
  rt.interp.fail_flag = !ok;
  return ok;
}

namespace {

// Upper-cases the word into the buffer, which holds any keyword; a longer
// word names no command and gives the empty view.
std::string_view UpperWord(std::string_view word, char (&buffer)[CommandTable::kLongestKeyword]) {
  if (word.size() > CommandTable::kLongestKeyword) return {};
  for (size_t i = 0; i < word.size(); ++i)
    buffer[i] = static_cast<char>(UpperChar(static_cast<unsigned char>(word[i])));
  return std::string_view(buffer, word.size());
}

// Runs a handler on its argument text.
bool CallHandler(Runtime& rt, std::string_view word, CommandHandler handler,
                 std::string_view args) {
  try {
    return handler(rt, args);
  } catch (const std::bad_alloc&) {
    TellOutOfMemory(rt, word);
    return false;
  }
}

}  // namespace

void TellOutOfMemory(Runtime& rt, std::string_view word) {
  rt.WriteLineSpoken(Ansi("Memória insuficiente para o comando ") + UpperText(word));
}

CommandHandler FindHandler(const CommandTable& commands, std::string_view word) {
  char buffer[CommandTable::kLongestKeyword];
  const std::string_view upper = UpperWord(word, buffer);
  return upper.empty() ? nullptr : commands.Find(upper);
}

bool Dispatch(Runtime& rt, std::string_view word, std::string_view args) {
  args = TrimView(args);
  if (rt.interp.debug_trace) {
    std::string trace(word);
    trace += ' ';
    trace += args;
    rt.WriteLineSpoken(trace);
  }
  // Every keyword is short: the word is upper-cased into a small buffer on the
  // stack, and a longer word names no command.
  char buffer[CommandTable::kLongestKeyword];
  const std::string_view upper = UpperWord(word, buffer);
  CommandHandler handler = upper.empty() ? nullptr : rt.commands.Find(upper);
  if (handler && rt.interp.allow_command && !rt.interp.allow_command(upper)) handler = nullptr;
  if (!handler) {
    rt.WriteLineSpoken(Ansi("Comando inválido: ") + UpperText(word));
    return false;
  }
  return CallHandler(rt, word, handler, args);
}

bool ExecuteCachedLine(Runtime& rt, const CachedLine& line, bool nested) {
  if (line.skip) return true;
  InterpreterState& s = rt.interp;
  s.command_word = line.word;
  if (nested && line.block_word) return false;
  // The trace, an unknown word and a filter on the words take the long way,
  // which says what they have to say; a line whose arguments were worked out
  // goes on to them when the filter lets its word through (the word of such
  // a line is its keyword, in capitals), so that bounded runs try them too.
  bool ok;
  if (!line.handler || s.debug_trace ||
      (s.allow_command && !(line.compiled && s.allow_command(line.word)))) {
    ok = Dispatch(rt, line.word, line.args);
  } else if (line.compiled) {
    try {
      ok = line.compiled->Run(rt);
    } catch (const std::bad_alloc&) {
      TellOutOfMemory(rt, line.word);
      ok = false;
    }
  } else {
    ok = CallHandler(rt, line.word, line.handler, line.args);
  }
  s.fail_flag = !ok;
  return ok;
}

bool DebugCommand(Runtime& rt, std::string_view args) {
  if (args == "-" || (!args.empty() && args[0] == 'N')) {
    rt.interp.debug_trace = false;
    rt.WriteLineSpoken("Debug desligado");
  } else {
    rt.interp.debug_trace = true;
    rt.WriteLineSpoken("Debug ligado");
  }
  return true;
}

}  // namespace morventa
