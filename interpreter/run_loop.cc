#include "interpreter/run_loop.h"

#include <algorithm>
#include <new>

#include "base/clock.h"
#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "interpreter/dispatch.h"
#include "interpreter/line_cache.h"
#include "interpreter/runtime.h"

namespace morventa {

void ResetInterpreter(Runtime& rt) {
  InterpreterState& s = rt.interp;
  s.current_line = 1;
  s.fail_flag = s.stop_flag = false;
  s.quiet_end = false;
  s.command_word = {};
  s.return_stack.clear();
  rt.operation_status = 0;
  s.variables.Clear();
  for (auto& list : s.lists) list.reset();
  const LocalDateTime now = LocalNow();
  s.elapsed_base_weekday = now.weekday;
  s.elapsed_base_time =
      now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.hundredths;
}

void StartUp(Runtime& rt, std::string_view title) {
  const std::string sounds_dir = rt.config.ScriptSoundsDir();
  rt.StartSpeech(0, sounds_dir);
  rt.console.ClearScreen();
  rt.console.SetTitle(title);
}

void StoreLine(Runtime& rt, std::string_view text, int n) { rt.interp.script.StoreLine(text, n); }

namespace {

size_t LongestText(VariableTable& variables) {
  size_t longest = 0;
  for (int slot = VariableTable::kFirstSlot; slot < VariableTable::kFirstSlot + VariableTable::kSlotCount;
       ++slot) {
    longest = std::max(longest, variables.Slot(slot).size());
  }
  return longest;
}

}  // namespace

RunOutcome RunScript(Runtime& rt, const RunLimits& limits) {
  InterpreterState& s = rt.interp;
  s.current_line = 1;
  s.fail_flag = s.stop_flag = false;
  s.command_word = {};
  s.return_stack.clear();
  rt.operation_status = 0;
  s.allow_command = limits.allow_command;
  // However the run ends (a closed console throws), the filter goes with it.
  const ScopeExit clear_filter([&s] { s.allow_command = nullptr; });
  const bool bounded = limits.max_lines > 0 || limits.max_text_bytes > 0;
  int64_t executed = 0;
  bool limit_reached = false;
  try {
    while (s.current_line <= s.script.line_count() && !s.stop_flag && !s.fail_flag) {
      if (bounded) {
        if ((limits.max_lines > 0 && executed++ >= limits.max_lines) ||
            (limits.max_text_bytes > 0 && LongestText(s.variables) > limits.max_text_bytes)) {
          limit_reached = true;
          break;
        }
      }
      // A signal asked the program to end: leave as closing the console does.
      if (rt.console.close_requested()) rt.console.CloseConsole();
      rt.TellNotices();
      const CachedLine& line = s.lines.Line(s.script, s.current_line, rt.commands);
      if (line.skip) {
        // A comment or a label: nothing to run.
      } else if (line.compiled && !s.debug_trace &&
                 (!s.allow_command || s.allow_command(line.word))) {
        // The lines loops are made of, straight to what their arguments
        // were worked out to; memory running out is caught below.
        s.command_word = line.word;
        s.fail_flag = !line.compiled->Run(rt);
      } else {
        ExecuteCachedLine(rt, line, false);
      }
      if (!s.stop_flag && !s.fail_flag) ++s.current_line;
    }
  } catch (const std::bad_alloc&) {
    // The line that ran (or the line a single-line SE ran) fails.
    TellOutOfMemory(rt, s.command_word);
    s.fail_flag = true;
  }
  s.script.set_line_count(0);
  return {s.fail_flag ? 1 : 0, s.current_line, limit_reached};
}

int ReportOutcome(Runtime& rt) {
  const RunOutcome result = RunScript(rt);
  if (result.outcome == 0) {
    if (!rt.interp.quiet_end) rt.speech.SpeakUnwritten("Fim do script");
    return 0;
  }
  rt.console.Show(WindowShow::kNormal);
  rt.speech.SpeakUnwritten(Ansi("Erro de execução na linha "));
  rt.WriteNumberSpoken(result.line);
  rt.console.ConsoleOutput("\r\n");
  rt.console.BasicLineInput();
  return 1;
}

}  // namespace morventa
