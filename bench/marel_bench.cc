// The Marel voice over the stand-in of the `mbrola` program: how soon a
// sentence's first block reaches the sound output, and the CPU our side of
// the pipeline spends on each second of speech.
//
// A whole runtime on the display stand-in, its sound going to an output of
// the benchmark's own that notes when each block arrives and finishes it at
// once. The program waits as it always does while speech goes on
// (IsSpeaking between event waits of 10 ms).
//
// - first block: from SpeakText of a ten-word sentence to the first block
//   written to the sound output; beside it the part of that time the text
//   side takes (normalisation to timed phoneme lines), and the CPU of our
//   own process in the interval (the stand-in is a child: its time is not
//   in it). The stand-in answers at once, so MBROLA's own synthesis is as
//   good as left out.
// - CPU per second of speech: a long text said to its end; our process's
//   user + system time over the seconds of sound written.
//
//   marel_bench [--trials N]
#include <poll.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "base/text_encoding.h"
#include "interpreter/run_loop.h"
#include "interpreter/runtime.h"
#include "platform/audio/audio_output.h"
#include "speech/marel/marel_voice.h"

namespace morventa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAimFirstBlockMs = 5.0;

constexpr const char* kTenWords = "O menino comprou pão e leite na padaria da esquina.";
// About twenty seconds of speech.
constexpr const char* kLongText =
    "Era uma vez um menino que morava numa casa pequena perto do rio, e todos os dias ele "
    "descia até a margem para ver os barcos passarem devagar, carregados de frutas, de peixe "
    "e de gente que ia para a cidade vender o que tinha colhido durante a semana inteira.";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Arrivals {
  std::optional<Clock::time_point> first;
  size_t bytes = 0;
  size_t frame = 2;
  int rate = 16000;
};

// Notes what arrives and finishes it at once.
class NotingAudioOutput : public AudioOutput {
 public:
  explicit NotingAudioOutput(Arrivals& arrivals) : arrivals_(arrivals) {}
  int Open(const AudioFormat& format) override {
    open_ = true;
    arrivals_.frame = format.BlockAlign();
    arrivals_.rate = format.rate;
    return kAudioOk;
  }
  bool IsOpen() const override { return open_; }
  int Write(uint32_t tag, const uint8_t*, size_t count) override {
    if (!arrivals_.first) arrivals_.first = Clock::now();
    arrivals_.bytes += count;
    finished_.push_back({tag, kAudioOk});
    return kAudioOk;
  }
  std::vector<FinishedBlock> TakeFinished() override { return std::exchange(finished_, {}); }
  void Reset() override {}
  void Close() override { open_ = false; }

 private:
  Arrivals& arrivals_;
  bool open_ = false;
  std::vector<FinishedBlock> finished_;
};

// A console nobody types at, which waits as the terminal's does: for its
// watched descriptor or the end of the timeout.
class IdleTerminal : public ConsoleFrontEnd {
 public:
  void Open(const TextGrid&, const ColourMap&) override {}
  void DrawSpan(int, int, int) override {}
  void Scrolled() override {}
  void RepaintAll() override {}
  void CursorChanged(int, int, bool) override {}
  void SetTitle(std::string_view) override {}
  void Beep() override {}
  void WatchDescriptor(int fd) override { watched_ = fd; }
  void WaitEvents(ConsoleEvents&, int timeout_ms) override {
    pollfd watched{watched_, POLLIN, 0};
    poll(&watched, 1, timeout_ms);
  }
  void Close(bool) override {}

 private:
  int watched_ = -1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(int trials) {
  char pattern[] = "/tmp/morventa-marel-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/br4") << "";
  const std::string data = std::string(MORVENTA_DATA_DIR) + "/marel/";
  std::ofstream(dir + "/Orbela.ini", std::ios::binary)
      << "[TRADUTOR]\nSAPI=S\nDIRLETRAS=" MORVENTA_SOUND_DIR "/letras\nDIRDIFONES=" MORVENTA_SOUND_DIR
         "/difones\n[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=0\nTOM=0\n[MARELTTS]\nMBROLA=" MBROLA_STAND_IN
         "\nMBROLA_DB="
      << dir << "/br4\nDIR=" << data << "\n";

  Arrivals arrivals;
  RuntimeOptions options;
  options.locations = ConfigLocations{dir, dir, dir, dir};
  options.front_end = [] { return std::make_unique<IdleTerminal>(); };
  options.audio = std::make_unique<NotingAudioOutput>(arrivals);
  options.commands = &LanguageCommands();
  int status = 0;
  {
    Runtime rt(std::move(options));
    ResetInterpreter(rt);
    rt.speech.StartSpeech(0, "");
    if (!rt.speech.engine_active() || rt.speech.engine_kind() != 3) {
      std::fprintf(stderr, "marel_bench: the Marel voice did not open over %s\n", MBROLA_STAND_IN);
      return 1;
    }
    const auto say = [&](const char* text) {
      rt.speech.SpeakText(Ansi(text));
      while (rt.speech.IsSpeaking()) rt.console.WaitEvents(10);
    };
    say(kTenWords);  // the first child and the data are warm from here on

    std::vector<double> first_ms, cpu_ms;
    for (int i = 0; i < trials; ++i) {
      arrivals.first.reset();
      const double cpu = CpuSeconds();
      const auto start = Clock::now();
      rt.speech.SpeakText(Ansi(kTenWords));
      while (!arrivals.first && rt.speech.IsSpeaking()) rt.console.WaitEvents(10);
      if (!arrivals.first) continue;
      first_ms.push_back(Ms(*arrivals.first - start));
      cpu_ms.push_back((CpuSeconds() - cpu) * 1000);
      while (rt.speech.IsSpeaking()) rt.console.WaitEvents(10);
    }

    // The text side alone, on the same data.
    MarelVoice voice;
    std::vector<std::string> messages;
    voice.Load(rt.config.ReadMarel(), &messages);
    voice.SetFactors(0, 0);
    std::vector<double> text_ms;
    size_t line_count = 0;
    for (int i = 0; i < trials; ++i) {
      const auto start = Clock::now();
      const std::vector<std::string> lines = voice.Lines(Ansi(kTenWords));
      text_ms.push_back(Ms(Clock::now() - start));
      line_count = lines.size();
    }
    if (line_count == 0) return 1;

    arrivals.bytes = 0;
    const double cpu = CpuSeconds();
    say(kLongText);
    const double used = CpuSeconds() - cpu;
    const double sound = double(arrivals.bytes) / double(arrivals.frame) / arrivals.rate;

    if (first_ms.empty()) {
      std::fprintf(stderr, "marel_bench: no block arrived\n");
      return 1;
    }
    std::printf("ten words to the first block (%d trials): median %.2f ms, worst %.2f ms "
                "(aim %.0f ms)\n",
                static_cast<int>(first_ms.size()), Median(first_ms),
                *std::max_element(first_ms.begin(), first_ms.end()), kAimFirstBlockMs);
    std::printf("  the text side (%zu MBROLA lines): median %.0f us; our CPU in the interval: median "
                "%.2f ms\n",
                line_count, Median(text_ms) * 1000, Median(cpu_ms));
    std::printf("long text: %.1f s of speech, our CPU %.1f ms, %.2f ms per second of speech\n", sound,
                used * 1000, used * 1000 / sound);
    status = Median(first_ms) <= kAimFirstBlockMs ? 0 : 2;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}

}  // namespace
}  // namespace morventa

int main(int argc, char** argv) {
  int trials = 50;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trials") == 0 && i + 1 < argc) trials = std::max(1, std::atoi(argv[++i]));
  }
  return morventa::Run(trials);
}
