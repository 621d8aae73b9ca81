// Key to silence, for each voice the console can speak with: the console's
// own diphone voice, espeak-ng inside the program, and speech-dispatcher.
//
// A whole runtime on the display stand-in says a long text into a sound
// output of the benchmark's own that plays in real time, as a sound card
// does: each block finishes when its length in sound has passed. A pump hook
// types a key at a chosen moment of the speech; the program then goes on as
// it does while waiting for speech (IsSpeaking between event waits).
//
// Latency: from the key entering the front end's queue to the last block
// written to the sound output after it, or to the output's reset that
// discards what is queued, whichever is later. speech-dispatcher plays
// through its own server: for it the time is from the key to our cancel
// having been sent and the speech reported over (what the server's own
// sound output does after that is its business).
//
//   engine_latency_bench [--trials N]
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_table.h"
#include "base/text_encoding.h"
#include "interpreter/run_loop.h"
#include "interpreter/runtime.h"
#include "platform/audio/audio_output.h"
#include "tests/doubles/recording_front_end.h"

namespace morventa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAimEspeakMs = 20.0;

// About twenty seconds of speech, longer than any trial.
constexpr const char* kText =
    "Era uma vez um menino que morava numa casa pequena perto do rio e todos os dias ele "
    "descia até a margem para ver os barcos passarem devagar carregados de frutas de peixe "
    "e de gente que ia para a cidade vender o que tinha colhido durante a semana inteira "
    "e quando a noite chegava ele voltava para casa contando tudo o que tinha visto";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timeline {
  std::optional<Clock::time_point> key;
  std::optional<Clock::time_point> last_after_key;  // write or reset
  void Note() {
    if (key) last_after_key = Clock::now();
  }
};

// Plays nothing but takes the time a sound card takes.
class PacedAudioOutput : public AudioOutput {
 public:
  explicit PacedAudioOutput(Timeline& timeline) : timeline_(timeline) {}
  int Open(const AudioFormat& format) override {
    format_ = format;
    open_ = true;
    return kAudioOk;
  }
  bool IsOpen() const override { return open_; }
  int Write(uint32_t tag, const uint8_t*, size_t count) override {
    timeline_.Note();
    const auto now = Clock::now();
    const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        double(count) / (format_.rate * format_.BlockAlign())));
    ends_ = std::max(ends_, now) + length;
    queued_.push_back({tag, ends_});
    return kAudioOk;
  }
  std::vector<FinishedBlock> TakeFinished() override {
    std::vector<FinishedBlock> done;
    const auto now = Clock::now();
    while (!queued_.empty() && queued_.front().ends <= now) {
      done.push_back({queued_.front().tag, kAudioOk});
      queued_.pop_front();
    }
    return done;
  }
  void Reset() override {
    timeline_.Note();
    for (const Queued& q : queued_) reset_.push_back({q.tag, kAudioOk});
    queued_.clear();
    ends_ = Clock::now();
  }
  void Close() override {
    Reset();
    open_ = false;
  }

 private:
  struct Queued {
    uint32_t tag;
    Clock::time_point ends;
  };
  Timeline& timeline_;
  AudioFormat format_;
  bool open_ = false;
  std::deque<Queued> queued_;
  std::vector<FinishedBlock> reset_;
  Clock::time_point ends_{};
};

struct Voice {
  const char* name;
  std::string ini;  // beyond the voice data
  std::string env_note;
};

// One trial: speak, type a key after delay_ms, wait as the program waits.
std::optional<double> Trial(const std::string& ini, int delay_ms, bool* engine_active) {
  char pattern[] = "/tmp/morventa-latency-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/Orbela.ini", std::ios::binary)
      << "[TRADUTOR]\nDIRLETRAS=" MORVENTA_SOUND_DIR "/letras\nDIRDIFONES=" MORVENTA_SOUND_DIR
         "/difones\n"
      << ini;
  Timeline timeline;
  auto display = std::make_shared<testing::DisplayRecord>();
  RuntimeOptions options;
  options.locations = ConfigLocations{dir, dir, dir, dir};
  options.front_end = testing::RecordingFrontEnd(display);
  options.audio = std::make_unique<PacedAudioOutput>(timeline);
  options.commands = &LanguageCommands();
  std::optional<double> latency;
  {
    Runtime rt(std::move(options));
    ResetInterpreter(rt);
    rt.speech.StartSpeech(0, "");
    *engine_active = rt.speech.engine_active();
    const auto due = Clock::now() + std::chrono::milliseconds(delay_ms);
    const int hook = rt.console.AddPumpHook([&] {
      if (!timeline.key && Clock::now() >= due) {
        display->keys += "x";
        timeline.key = Clock::now();
      }
    });
    rt.speech.SpeakText(Ansi(kText));
    while (rt.speech.IsSpeaking()) rt.console.WaitEvents(10);
    const auto quiet = Clock::now();
    rt.console.RemovePumpHook(hook);
    if (timeline.key) {
      const auto silence = rt.speech.engine_active() && rt.speech.engine_kind() != 4
                               ? quiet
                               : timeline.last_after_key.value_or(*timeline.key);
      latency = Ms(silence - *timeline.key);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return latency;
}

// A speech-dispatcher of the benchmark's own, as the tests start one: a
// generic module whose "speech" is a shell command that sleeps.
class PrivateServer {
 public:
  PrivateServer() {
    char pattern[] = "/tmp/morventa-latency-server-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/conf/modules");
    std::filesystem::create_directories(dir_ + "/log");
    std::ofstream(dir_ + "/conf/speechd.conf")
        << "AddModule \"espera\" \"sd_generic\" \"espera.conf\"\nDefaultModule espera\n"
           "DefaultLanguage \"pt\"\n"
           "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n";
    std::ofstream(dir_ + "/conf/modules/espera.conf")
        << "GenericExecuteSynth \"t=\\'$DATA\\'; sleep 30\"\nAddVoice \"pt\" \"MALE1\" \"primeira\"\n"
           "GenericLanguage \"pt\" \"pt\" \"utf-8\"\n";
    const std::string command = "/usr/bin/speech-dispatcher -d -c unix_socket -S " + dir_ +
                                "/sock -C " + dir_ + "/conf -L " + dir_ + "/log -t 0 -P " + dir_ +
                                "/pid >/dev/null 2>&1";
    ok_ = access("/usr/bin/speech-dispatcher", X_OK) == 0 && std::system(command.c_str()) == 0 &&
          std::filesystem::exists(dir_ + "/sock");
    if (ok_) setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir_ + "/sock").c_str(), 1);
  }
  ~PrivateServer() {
    std::ifstream pid_file(dir_ + "/pid");
    int pid = 0;
    if (pid_file >> pid && pid > 0) {
      kill(pid, SIGTERM);
      for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

void Report(const char* name, std::vector<double> ms, double aim) {
  if (ms.empty()) {
    std::printf("%-28s not measured\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double worst = ms.back();
  std::printf("%-28s median %7.2f ms   worst %7.2f ms   (%zu trials)", name, median, worst,
              ms.size());
  if (aim > 0) std::printf("   aim <= %.0f ms: %s", aim, worst <= aim ? "met" : "NOT met");
  std::printf("\n");
}

}  // namespace
}  // namespace morventa

int main(int argc, char** argv) {
  using namespace morventa;
  int trials = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--trials") == 0) trials = std::max(1, std::atoi(argv[i + 1]));
  }
  const auto run = [&](const char* name, const std::string& ini, int expect_kind, double aim) {
    std::vector<double> ms;
    for (int t = 0; t < trials; ++t) {
      bool active = false;
      // Keys at moments spread over the first 0.8 s: during espeak-ng's
      // synthesis of the text too, which takes its first tens of milliseconds.
      const auto latency = Trial(ini, (t * 41) % 800, &active);
      if ((expect_kind != 0) != active) {
        std::printf("%-28s the engine did not open\n", name);
        return;
      }
      if (latency) ms.push_back(*latency);
    }
    Report(name, ms, aim);
  };
  run("console's own voice", "", 0, 0);
  run("espeak-ng (TIPOSAPI=4)", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n", 4, kAimEspeakMs);
  PrivateServer server;
  if (server.ok()) {
    run("speech-dispatcher (5)", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n", 5, 0);
  } else {
    std::printf("%-28s no private server could start\n", "speech-dispatcher (5)");
  }
  return 0;
}
