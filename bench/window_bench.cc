// The console window's speed on a virtual X server (Xvfb): writing and
// scrolling 10,000 lines as ESCREVE MUDO writes them (without and with
// LENTO), xterm showing the same 10,000 lines on the same server, one typed
// character drawn as a changed cell and as a full repaint, and the time from
// a key event at the X server to its byte in the KeyQueue.
// Run by hand: bin/window_bench (see README.md here).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "console/console_window.h"
#include "platform/window/window_front_end.h"
#include "system/config.h"
#include "tests/doubles/orbela_environment.h"
#include "tests/doubles/virtual_desktop.h"

namespace morventa {
namespace {

using testing::OrbelaEnvironment;
using testing::VirtualDesktop;

VirtualDesktop& Desktop() {
  static VirtualDesktop* desktop = [] {
    auto* d = new VirtualDesktop();
    if (d->available()) setenv("DISPLAY", d->display_name().c_str(), 1);
    return d;
  }();
  return *desktop;
}

// A console in its window, with the letters of a common desktop (13 x 28
// pixels, as derived from a 1024 x 768 work area).
struct WindowConsole {
  explicit WindowConsole(bool fast_scroll) {
    env.WriteUserIni(std::string("[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=12\nALTURALETRA=28\nLENTO=") +
                     (fast_scroll ? "S" : "N") + "\n");
    config = std::make_unique<Config>(env.locations());
    console = std::make_unique<ConsoleWindow>(*config, [] {
      std::string error;
      return MakeWindowFrontEnd(&error);
    });
    console->EnsureConsole();
  }
  OrbelaEnvironment env;
  std::unique_ptr<Config> config;
  std::unique_ptr<ConsoleWindow> console;
};

std::string Line(int i) { return "Linha de texto com quarenta e poucos caracteres, numero " + std::to_string(i); }

void BM_Write10000Lines(benchmark::State& state) {
  if (!Desktop().available()) return state.SkipWithError("Xvfb could not start");
  WindowConsole w(state.range(0) != 0);
  for (auto _ : state) {
    // As ESCREVE MUDO writes: the text and the line end handed over, each
    // followed by a pump, and the voice's look at the keys.
    for (int i = 1; i <= 10000; ++i) {
      w.console->ConsoleOutput(Line(i));
      w.console->ConsoleOutput("\r\n");
      w.console->KeyPending();
    }
    // The script waits: the last screen is shown.
    w.console->WaitEvents(1);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Write10000Lines)->ArgName("lento")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// xterm on the same server, 80 x 25 cells, jump scroll on as it comes,
// showing the same 10,000 lines with cat (lines: 10000), or nothing (lines:
// 0: its own start and end, to be taken from the other); in its own bitmap
// font (dejavu: 0) or in our face, DejaVu Sans Mono 12 pixels wide (dejavu:
// 1; 24 high, xterm's line for it). Wall time from start to exit.
void BM_Xterm(benchmark::State& state) {
  if (!Desktop().available()) return state.SkipWithError("Xvfb could not start");
  const std::string file = "/tmp/window_bench_lines_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(file);
    for (int i = 1; i <= state.range(0); ++i) out << Line(i) << "\n";
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      // Its complaint about a missing bitmap font is no result.
      freopen("/dev/null", "w", stderr);
      if (state.range(1) != 0) {
        execlp("xterm", "xterm", "-geometry", "80x25", "-fa", "DejaVu Sans Mono:pixelsize=20", "-e", "cat",
               file.c_str(), static_cast<char*>(nullptr));
      } else {
        execlp("xterm", "xterm", "-geometry", "80x25", "-e", "cat", file.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("xterm did not run (scripts/install-deps installs it)");
      break;
    }
    state.SetIterationTime(took.count());
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_Xterm)->ArgNames({"lines", "dejavu"})->ArgsProduct({{0, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_TypeOneCharacter(benchmark::State& state) {
  if (!Desktop().available()) return state.SkipWithError("Xvfb could not start");
  WindowConsole w(false);
  const bool full_repaint = state.range(0) != 0;
  for (int r = 0; r < 24; ++r) w.console->PutText(std::string(79, 'x') + "\r\n");
  int column = 1;
  for (auto _ : state) {
    w.console->MoveCursor(column, 10);
    w.console->PutText("a");
    if (full_repaint) w.console->RepaintRequested();
    w.console->KeyPending();
    column = column % 79 + 1;
  }
}
BENCHMARK(BM_TypeOneCharacter)->ArgName("full_repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_KeyEventToKeyQueue(benchmark::State& state) {
  if (!Desktop().available()) return state.SkipWithError("Xvfb could not start");
  WindowConsole w(false);
  const unsigned long window = Desktop().WaitForWindowOf(getpid(), 10000);
  Desktop().Focus(window);
  w.console->KeyPending();
  for (auto _ : state) {
    Desktop().PressKeys("a");
    benchmark::DoNotOptimize(w.console->TakeKey());
  }
}
BENCHMARK(BM_KeyEventToKeyQueue)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morventa

BENCHMARK_MAIN();
