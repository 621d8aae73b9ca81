#include "app/program_entry.h"

#include "app/environment.h"
#include "interpreter/run_loop.h"
#include "interpreter/runtime.h"
#include "platform/signals.h"

namespace morventa {

int RunScriptProgram(std::string_view title, const std::vector<std::string>& lines,
                     const std::vector<std::string>& params) {
  InstallProgramSignals();
  Runtime rt(RuntimeOptionsFor(ProgramEnvironment::FromProcess(), params));
  try {
    ResetInterpreter(rt);
    StartUp(rt, title);
    for (size_t i = 0; i < lines.size(); ++i) StoreLine(rt, lines[i], static_cast<int>(i + 1));
    const int outcome = ReportOutcome(rt);
    rt.console.EndProgram(outcome == 0);
    return outcome;
  } catch (const ConsoleClosed&) {
    // Closed while the error report waited for Enter: the run had failed.
    const bool failed = rt.interp.fail_flag && rt.interp.script.line_count() == 0;
    return failed ? 1 : 3;
  } catch (const SpeechStartFailed&) {
    return 4;
  }
}

}  // namespace morventa
