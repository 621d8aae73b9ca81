// The commands that start other programs and talk to them: EXECUTA, ENVIACMD
// and EXISTEPROG. LE CONSOLE, which reads what the piped program wrote, is a
// form of LE.
#include <cerrno>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "system/programs.h"

namespace morventa {
namespace {

// How often EXECUTA looks at the desktop while the user is away, and how many
// looks the started program has to come to the front.
constexpr int kLookMs = 100;
constexpr int kLooksForTheProgram = 50;

// ENVIACMD's pause before a line, and how long a child slow to read is given
// to make room for it.
constexpr int kSendPauseMs = 100;
constexpr int kRoomWaitMs = 10;
constexpr int kRoomWaits = 100;

// The window the user comes back to: the console's own, or the terminal's
// for a console drawn in a terminal or a pipe; 0 when there is none.
unsigned long OwnWindow(Runtime& rt) {
  const BrailleSeat seat = rt.console.DesktopSeat();
  return seat.kind == BrailleSeat::Kind::kWindow ? seat.window_id : rt.terminal_window;
}

// Takes the keys typed since the queue held `kept` bytes, leaving those in
// order; false when none came.
bool TakeKeysTypedSince(KeyQueue& queue, size_t kept) {
  const size_t total = queue.size();
  if (total <= kept) return false;
  for (size_t i = 0; i < total; ++i) {
    Modifiers mods;
    const uint8_t byte = queue.Pop(&mods);
    if (i < kept) queue.Push(byte, mods);
  }
  return true;
}

// After a program was started for the user: waits for it to come to the
// front (a few seconds at most: it may never show a window), then, for as
// long as the user stays there, for our window to be in front again, and
// then for the pause of TEMPOESPERAPROGVOLTAR. A key typed into the console
// also says that the user is back, where the desktop did not tell us (a
// terminal that named no window of its own); it is taken, so that no later
// read mistakes it for an answer. With no window of ours on an X desktop
// there is nothing to watch, and the script goes on at once.
void WaitForUserReturn(Runtime& rt) {
  const unsigned long own = OwnWindow(rt);
  if (own == 0 || !rt.desktop.Reachable()) return;
  KeyQueue& keys = rt.console.key_queue();
  const size_t typed_before = keys.size();
  bool program_came = false;
  for (int looks = 1;; ++looks) {
    rt.console.DelayMs(kLookMs);
    if (TakeKeysTypedSince(keys, typed_before)) break;
    const bool ours = rt.desktop.WindowInFront(own);
    program_came = program_came || !ours;
    if (ours && (program_came || looks >= kLooksForTheProgram)) break;
  }
  rt.console.DelayMs(rt.config.ProgramReturnWaitMs());
}

// EXECUTA program [&[&[&]]]: with no "&" the script waits for the user to
// come back from the program; with one or two (there is no hidden window
// here) it goes on at once; with three the program is the piped child.
bool ExecutaCommand(Runtime& rt, std::string_view args) {
  int ampersands = 0;
  while (!args.empty() && args.back() == '&') {
    args = TrimView(args.substr(0, args.size() - 1));
    ++ampersands;
  }
  std::string value;
  if (!EvaluateValue(rt, args, value) || !args.empty()) return false;
  const ProgramLine line = SplitProgramLine(value);
  rt.speech.WaitUtterance();
  std::vector<std::string> argv{rt.HostPath(line.program)};
  for (const std::string& parameter : SplitParameters(line.parameters)) argv.push_back(AnsiToUtf8(parameter));
  if (ampersands == 3) return rt.piped_child.Start(argv) == 0;
  const std::string program = std::move(argv.front());
  argv.erase(argv.begin());
  const bool started = rt.launcher.Open(program, argv);
  // Nothing was started that the user could go to: the failure is told at
  // once rather than after a wait.
  if (started && ampersands == 0) WaitForUserReturn(rt);
  return started;
}

// ENVIACMD text: one line to the piped child. Its lines end in LF alone, as
// Linux programs read them: a shell would take a CR as the command's last
// character. No child, or one that has gone, is no failure.
bool EnviacmdCommand(Runtime& rt, std::string_view args) {
  if (args.empty()) return false;
  std::string value;
  if (!EvaluateValue(rt, args, value)) return false;
  rt.console.DelayMs(kSendPauseMs);
  const std::string line = AnsiToUtf8(value) + "\n";
  std::string_view rest = line;
  for (int waits = 0; !rest.empty() && waits < kRoomWaits;) {
    const ssize_t n = rt.piped_child.Write(rest);
    if (n > 0) {
      rest.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN) {
      break;
    } else {
      rt.console.DelayMs(kRoomWaitMs);
      ++waits;
    }
  }
  return true;
}

// EXISTEPROG name variable: "1" when a running process is that program.
bool ExisteprogCommand(Runtime& rt, std::string_view args) {
  std::string name;
  if (!EvaluateValue(rt, args, name)) return false;
  const auto slot = TakeVariable(rt, args);
  if (!slot) return false;
  rt.interp.variables.Slot(*slot) = ProgramRunning(name) ? "1" : "0";
  return true;
}

constexpr Command kCommandRows[] = {
    {"EXECUTA", ExecutaCommand},
    {"ENVIACMD", EnviacmdCommand},
    {"EXISTEPROG", ExisteprogCommand},
};

}  // namespace

std::span<const Command> ProgramCommands() { return kCommandRows; }

}  // namespace morventa
