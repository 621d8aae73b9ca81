#include "app/program_entry.h"

#include <cstdio>
#include <string>
#include <utility>

#include "app/environment.h"
#include "interpreter/run_loop.h"
#include "interpreter/runtime.h"
#include "platform/signals.h"

namespace morventa {
namespace {

constexpr char kCloseError[] = "Erro no fechamento do arquivo";

}  // namespace

int RunScriptProgram(std::string_view title, const std::vector<std::string>& lines,
                     const std::vector<std::string>& params) {
  InstallProgramSignals();
  const ProgramEnvironment env = ProgramEnvironment::FromProcess();
  RuntimeOptions options = RuntimeOptionsFor(env, params);
  const std::vector<std::string> sound_notice = SoundDeviceNotice(env, *options.audio);
  Runtime rt(std::move(options));
  try {
    ResetInterpreter(rt);
    StartUp(rt, title);
    // Said once the screen is clear, before the script's first word.
    for (const std::string& line : sound_notice) rt.WriteLineSpoken(line);
    for (size_t i = 0; i < lines.size(); ++i) StoreLine(rt, lines[i], static_cast<int>(i + 1));
    int outcome = ReportOutcome(rt);
    // Lines still waiting in files the script never closed go to the disk
    // now; a failure is told as FECHA tells its own, and the run failed.
    if (rt.channels.ReleaseAll() != 0) {
      rt.WriteLineSpoken(kCloseError);
      rt.speech.WaitUtterance();
      outcome = 1;
    }
    rt.EndProgram(outcome == 0);
    return outcome;
  } catch (const ConsoleClosed&) {
    // Closed while the error report waited for Enter: the run had failed.
    const bool failed = rt.interp.fail_flag && rt.interp.script.line_count() == 0;
    // With the console gone, the failure to write the lines is told where
    // the program was started.
    if (rt.channels.ReleaseAll() != 0) std::fprintf(stderr, "morventa: %s\n", kCloseError);
    return failed ? 1 : 3;
  } catch (const SpeechStartFailed&) {
    return 4;
  }
}

}  // namespace morventa
