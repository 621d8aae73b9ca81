// The external engines as a user meets them: quintera with an Orbela.ini
// that asks for one ([TRADUTOR] SAPI, [SERVFALA] TIPOSAPI ...), its speech
// captured through MORVENTA_AUDIO=file: for espeak-ng, and a real
// speech-dispatcher of the test's own for the other kinds.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <vector>
#include <string>
#include <thread>

#include "tests/support/plain_session.h"
#include "tests/support/run_program.h"
#include "tests/unit/wave_fixtures.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

struct SpokenRun {
  ProgramResult result;
  Wave wave;
  std::string transcript;
  double Seconds() const {
    const int frame = wave.channels * wave.bits / 8;
    return wave.valid && frame > 0 ? double(wave.data.size()) / frame / wave.rate : 0;
  }
};

// Runs a script with this Orbela.ini on the plain console; the sound goes to
// a WAV file.
SpokenRun RunWithIni(const std::string& home, const std::string& ini, const std::string& script,
               std::map<std::string, std::string> env = {}) {
  WriteFile(home + "/config/Orbela/Orbela.ini", ini);
  WriteFile(home + "/fala.q", script);
  fs::remove(home + "/som.wav");
  fs::remove(home + "/fala.txt");
  env["MORVENTA_CONSOLE"] = "plain";
  env["MORVENTA_AUDIO"] = "file:" + home + "/som.wav";
  env["MORVENTA_TRANSCRIPT"] = home + "/fala.txt";
  env["HOME"] = home;
  env["XDG_CONFIG_HOME"] = home + "/config";
  SpokenRun run;
  run.result = RunProgram({QUINTERA_BINARY, home + "/fala.q"}, "", env, home);
  run.wave = ReadWave(home + "/som.wav");
  run.transcript = ReadFile(home + "/fala.txt");
  return run;
}

// "bom dia" said by whoever the configuration chose: the user sees the line
// and nothing else, and the sound's format tells who spoke.
void ExpectBomDiaSpokenAt(const SpokenRun& run, int rate, int bits) {
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "bom dia\n");
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.transcript, "fala: bom dia\nfala: Fim do script\n");
  ASSERT_TRUE(run.wave.valid);
  EXPECT_EQ(run.wave.rate, rate);
  EXPECT_EQ(run.wave.bits, bits);
}

std::string EspeakIni(const std::string& servfala) {
  return "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n" + servfala;
}

class EspeakEngine : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(home_); }
  std::string home_ = MakeTempDir();
};

// espeak-ng speaks at its own rate, 16-bit: the console's voice and its
// recorded sounds are 11025 Hz 8-bit, so the file's format tells who spoke.
TEST_F(EspeakEngine, WhoSpeaksFollowsTheConfiguration) {
  struct Case {
    const char* what;
    std::string ini;
    int rate, bits;
  };
  const Case cases[] = {
      {"espeak-ng, first voice", EspeakIni("VOZ=1\n"), 22050, 16},
      {"voice 0 is voice 1", EspeakIni("VOZ=0\n"), 22050, 16},
      {"SAPI in lower case", "[TRADUTOR]\nSAPI=sim\n[SERVFALA]\nTIPOSAPI=4\n", 22050, 16},
      {"a voice beyond espeak-ng's", EspeakIni("VOZ=999\n"), 11025, 8},
      {"a negative voice", EspeakIni("VOZ=-2\n"), 11025, 8},
      {"SAPI=N", "[TRADUTOR]\nSAPI=N\n[SERVFALA]\nTIPOSAPI=4\n", 11025, 8},
      {"no SAPI key", "[SERVFALA]\nTIPOSAPI=4\n", 11025, 8},
      {"the Marel voice where mbrola is not installed", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n",
       11025, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SpokenRun run = RunWithIni(home_, c.ini, "escreve \"bom dia\"\n");
    ExpectBomDiaSpokenAt(run, c.rate, c.bits);
    // "bom dia" and "Fim do script", whoever says them.
    EXPECT_GT(run.Seconds(), 0.8);
    EXPECT_LT(run.Seconds(), 4.0);
  }
}

TEST_F(EspeakEngine, VelocidadeIsWordsPerMinute) {
  const std::string script = "fala \"Hoje o dia está bonito, e vamos passear no parque da cidade.\"\n";
  const SpokenRun slow = RunWithIni(home_, EspeakIni("VELOCIDADE=100\n"), script);
  const SpokenRun usual = RunWithIni(home_, EspeakIni("VELOCIDADE=0\n"), script);
  const SpokenRun fast = RunWithIni(home_, EspeakIni("VELOCIDADE=350\n"), script);
  for (const SpokenRun* run : {&slow, &usual, &fast}) {
    ASSERT_TRUE(run->wave.valid);
    EXPECT_EQ(run->wave.rate, 22050);
  }
  // espeak-ng's own rate (175) lies between; pauses do not shrink with it.
  EXPECT_GT(slow.Seconds(), usual.Seconds() * 1.4);
  EXPECT_GT(usual.Seconds(), fast.Seconds() * 1.4);
  EXPECT_GT(slow.Seconds(), fast.Seconds() * 2.5);
}

// After an utterance the script's recorded sounds still play, in the
// console's format converted to the file's, and after the utterance.
TEST_F(EspeakEngine, RecordedSoundsFollowTheUtterance) {
  const SpokenRun alone = RunWithIni(home_, EspeakIni(""), "fala \"bom dia\"\n");
  const SpokenRun spelled = RunWithIni(home_, EspeakIni(""), "fala \"bom dia\"\nsoletra \"abc\"\n");
  ASSERT_TRUE(spelled.wave.valid);
  EXPECT_EQ(spelled.wave.rate, 22050);
  EXPECT_EQ(spelled.transcript,
            "fala: bom dia\nsoletra: abc\nletra: 97\nletra: 98\nletra: 99\nfala: Fim do script\n");
  // Three letters from their recorded files.
  EXPECT_GT(spelled.Seconds(), alone.Seconds() + 0.3);
}


// The Marel voice over the stand-in of the `mbrola` program: it logs every
// line it is given and answers with tones of exactly the durations and
// pitches asked, at 16000 Hz, 16-bit.
class MarelEngine : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(database_, "stand-in database\n"); }
  void TearDown() override { fs::remove_all(home_); }

  std::string Ini(const std::string& marel = "", int pitch = 0) const {
    return "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=0\nTOM=" + std::to_string(pitch) +
           "\n[MARELTTS]\nMBROLA=" +
           std::string(MBROLA_STAND_IN) + "\nMBROLA_DB=" + database_ + "\n" + marel;
  }
  SpokenRun Run(const std::string& ini, const std::string& script) {
    fs::remove(log_);
    return RunWithIni(home_, ini, script, {{"MBROLA_STAND_IN_LOG", log_}});
  }

  std::string home_ = MakeTempDir();
  std::string database_ = home_ + "/br4";
  std::string log_ = home_ + "/mbrola.log";
};

TEST_F(MarelEngine, WhoSpeaksFollowsTheProgramTheDatabaseAndTheData) {
  const std::string broken_data = home_ + "/sem_dados/";
  fs::create_directories(broken_data);
  struct Case {
    const char* what;
    std::string ini;
    int rate, bits;
  };
  const Case cases[] = {
      {"the Marel voice", Ini(), 16000, 16},
      {"no such program", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n[MARELTTS]\nMBROLA=" + home_ +
                              "/nada\nMBROLA_DB=" + database_ + "\n", 11025, 8},
      {"no such database", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n[MARELTTS]\nMBROLA=" +
                               std::string(MBROLA_STAND_IN) + "\nMBROLA_DB=" + home_ + "/nada\n", 11025, 8},
      {"no data files", Ini("DIR=" + broken_data + "\n"), 11025, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBomDiaSpokenAt(Run(c.ini, "escreve \"bom dia\"\n"), c.rate, c.bits);
  }
}

// Milliseconds, and the pitch points, of the phoneme lines of the log.
struct LoggedPhoneme {
  std::string name;
  int ms = 0;
  std::vector<std::pair<int, int>> points;  // position %, Hz
};

std::vector<LoggedPhoneme> PhonemesOf(const std::string& log) {
  std::vector<LoggedPhoneme> phonemes;
  std::istringstream lines(log);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == ';' || line == "#") continue;
    // The voice says a short silence when it opens, to its own child.
    if (first) {
      first = false;
      continue;
    }
    std::istringstream fields(line);
    LoggedPhoneme p;
    fields >> p.name >> p.ms;
    int position = 0, hz = 0;
    while (fields >> position >> hz) p.points.emplace_back(position, hz);
    phonemes.push_back(p);
  }
  return phonemes;
}

// Crossings of zero in a window of the 16-bit samples, as a frequency.
double FrequencyAround(const Wave& wave, size_t centre_sample, size_t half_width) {
  const auto sample = [&](size_t i) {
    return static_cast<int16_t>(static_cast<uint8_t>(wave.data[2 * i]) |
                                static_cast<uint8_t>(wave.data[2 * i + 1]) << 8);
  };
  int crossings = 0;
  for (size_t i = centre_sample - half_width + 1; i < centre_sample + half_width; ++i) {
    if ((sample(i - 1) < 0) != (sample(i) < 0)) ++crossings;
  }
  return crossings / 2.0 / (2.0 * half_width / 16000.0);
}

TEST_F(MarelEngine, EveryPhonemeSoundsForItsDurationAtItsPitch) {
  const SpokenRun run = Run(Ini(), "fala \"A casa é bonita.\"\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string log = ReadFile(log_);
  // The words reach MBROLA as comments before their phonemes.
  EXPECT_NE(log.find(";casa"), std::string::npos) << log;
  EXPECT_NE(log.find(";bonita"), std::string::npos) << log;
  const std::vector<LoggedPhoneme> phonemes = PhonemesOf(log);
  ASSERT_GT(phonemes.size(), 10u) << log;
  ASSERT_TRUE(run.wave.valid);
  ASSERT_EQ(run.wave.rate, 16000);
  // Every millisecond asked is 16 samples heard; the last piece may be
  // padded with a little silence, and "Fim do script" follows in the file.
  size_t asked = 0;
  for (const LoggedPhoneme& p : phonemes) asked += static_cast<size_t>(p.ms) * 16;
  ASSERT_GE(run.wave.data.size() / 2, asked);
  // A stressed vowel's pitch point is heard at its pitch.
  size_t start = 0;
  int checked = 0;
  for (const LoggedPhoneme& p : phonemes) {
    const size_t length = static_cast<size_t>(p.ms) * 16;
    if (p.name != "_" && p.ms >= 60 && p.points.size() == 1 && checked < 3) {
      const size_t at = start + length * static_cast<size_t>(p.points[0].first) / 100;
      const double heard = FrequencyAround(run.wave, at, 240);
      EXPECT_NEAR(heard, p.points[0].second, p.points[0].second * 0.1) << p.name << " " << p.ms;
      ++checked;
    }
    start += length;
  }
  EXPECT_GT(checked, 0) << log;
}

// The phoneme names MBROLA is given for each word, the word's comment line
// (";" and its pattern) leading them.
std::map<std::string, std::vector<std::string>> PhonemesPerWord(const std::string& log) {
  std::map<std::string, std::vector<std::string>> words;
  std::istringstream lines(log);
  std::string line;
  std::vector<std::string>* current = nullptr;
  while (std::getline(lines, line)) {
    if (line.empty() || line == "#") continue;
    if (line[0] == ';') {
      const size_t bar = line.find('|');
      current = &words[line.substr(bar == std::string::npos ? 1 : bar + 1)];
      continue;
    }
    std::string name;
    std::istringstream(line) >> name;
    if (current != nullptr && name != "_") current->push_back(name);
  }
  return words;
}

TEST_F(MarelEngine, NasalVowelsReachMbrola) {
  const SpokenRun run = Run(Ini(), "fala \"cama muito banana camisa\"\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string log = ReadFile(log_);
  const auto words = PhonemesPerWord(log);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"cama", {"k", "an", "m", "@"}},
      {"muito", {"m", "un", "y", "t", "u"}},
      {"banana", {"b", "a", "n", "an", "n", "@"}},
      {"camisa", {"k", "a", "m", "i", "z", "@"}},
  };
  for (const auto& [word, phonemes] : expected) {
    ASSERT_TRUE(words.count(word)) << word << "\n" << log;
    EXPECT_EQ(words.at(word), phonemes) << word << "\n" << log;
  }
}

TEST_F(MarelEngine, TomRaisesThePitchBeyondTen) {
  // The utterance's opening pause is at HERTZ (210 Hz in our prosody file)
  // times (TOM + 11) / 11.
  struct Case {
    int pitch;
    int hertz;
  };
  const Case cases[] = {{0, 210}, {10, 400}, {11, 420}, {30, 782}, {5000, 8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("TOM=" + std::to_string(c.pitch));
    const SpokenRun run = Run(Ini("", c.pitch), "fala \"sol\"\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::vector<LoggedPhoneme> phonemes = PhonemesOf(ReadFile(log_));
    ASSERT_FALSE(phonemes.empty());
    ASSERT_EQ(phonemes[0].name, "_");
    ASSERT_EQ(phonemes[0].points.size(), 1u);
    EXPECT_EQ(phonemes[0].points[0].second, c.hertz);
  }
}

TEST_F(MarelEngine, AFaultyProsodyFileIsSaidAndTheConsolesVoiceSpeaks) {
  const std::string data = home_ + "/dados/";
  fs::create_directories(data);
  for (const char* ext : {".nrl", ".exc", ".abr", ".dfn"}) {
    fs::copy_file(std::string(BUILD_DIR) + "/share/morventa-light/marel/portug" + ext,
                  data + "portug" + ext);
  }
  WriteFile(data + "portug.pro", "[DURAÇÃO]\na = 80\n[PROSÓDIA]\nHERTZ=200\n");
  const SpokenRun run = Run(Ini("DIR=" + data + "\n"), "escreve \"bom dia\"\n");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  // Said as the voice starts, before the script's screen is cleared (the
  // blank line); the console's voice gives the colon its own sound.
  EXPECT_EQ(run.result.out, "Prosódia: palavras chaves ausentes\n\nbom dia\n");
  EXPECT_EQ(run.transcript,
            "fala: Prosódia: palavras chaves ausentes\nletra: 58\nfala: bom dia\nfala: Fim do script\n");
  ASSERT_TRUE(run.wave.valid);
  EXPECT_EQ(run.wave.rate, 11025);
}

// The synthesizer's children go with the program, however it ends: at the
// script's end it ends them; killed, it leaves them the end of their input.
TEST_F(MarelEngine, ItsChildrenGoWithinThreeSecondsOfTheProgramsEnd) {
  enum class Ending { kScriptEnds, kKilled };
  for (const Ending ending : {Ending::kScriptEnds, Ending::kKilled}) {
    SCOPED_TRACE(ending == Ending::kScriptEnds ? "the script ends" : "the program is killed");
    fs::remove(log_);
    WriteFile(home_ + "/config/Orbela/Orbela.ini", Ini());
    WriteFile(home_ + "/fala.q", "fala \"O menino desceu até o rio.\"\nle tecla k\nescreve \"fim\"\n");
    PlainSession s({QUINTERA_BINARY, home_ + "/fala.q"},
                   {{"MORVENTA_CONSOLE", "plain"}, {"MORVENTA_AUDIO", "null"}, {"HOME", home_},
                    {"XDG_CONFIG_HOME", home_ + "/config"}, {"MBROLA_STAND_IN_LOG", log_}},
                   home_);
    ASSERT_TRUE(s.WaitUntil(
        [&] { return fs::exists(log_) && ReadFile(log_).find(";rio") != std::string::npos; }));
    // The program's children now: the synthesizer waiting for the next
    // sentence, and any still saying this one.
    std::vector<int> pidfds;
    {
      const std::string pid = std::to_string(s.pid());
      std::istringstream children(ReadFile("/proc/" + pid + "/task/" + pid + "/children"));
      for (pid_t child; children >> child;) {
        pidfds.push_back(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
        ASSERT_GE(pidfds.back(), 0) << child;
      }
    }
    ASSERT_FALSE(pidfds.empty());
    if (ending == Ending::kScriptEnds) {
      s.Send("x");
      EXPECT_EQ(s.WaitExit(), 0);
    } else {
      kill(s.pid(), SIGKILL);
      EXPECT_EQ(s.WaitExit(), 128 + SIGKILL);
    }
    for (const int pidfd : pidfds) {
      pollfd ended{pidfd, POLLIN, 0};
      EXPECT_EQ(poll(&ended, 1, 3000), 1) << "a child outlived the program by 3 s";
      close(pidfd);
    }
  }
}

// A speech-dispatcher of the test's own: its configuration, socket and logs
// in a temporary directory, and one output module that needs no sound card
// (speech-dispatcher's generic module running a shell command that notes the
// voice, the rate and the text it was given in said.txt). A text holding
// "longa" takes ten seconds to say, every other one no time at all. Where
// the daemon cannot start, the tests are skipped.
class SpeechServerEngine : public ::testing::Test {
 protected:
  static constexpr const char* kDaemon = "/usr/bin/speech-dispatcher";

  void SetUp() override {
    if (!fs::exists(kDaemon)) GTEST_SKIP() << "speech-dispatcher is not installed";
    WriteFile(home_ + "/servidor/speechd.conf",
              "AddModule \"registro\" \"sd_generic\" \"registro.conf\"\n"
              "DefaultModule registro\nDefaultLanguage \"pt\"\n"
              // The module must open some output; ALSA's null device needs no card.
              "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n");
    const std::string said = home_ + "/said.txt";
    WriteFile(home_ + "/servidor/modules/registro.conf",
              "GenericExecuteSynth \"t=\\'$DATA\\'; echo começo $VOICE $RATE $t >> " + said +
                  "; case $t in *longa*) sleep 10;; esac; echo fim $t >> " + said + "\"\n"
                  "AddVoice \"pt\" \"MALE1\" \"primeira\"\n"
                  "AddVoice \"pt\" \"FEMALE1\" \"segunda\"\n"
                  "AddVoice \"en\" \"MALE1\" \"terceira\"\n"
                  "GenericLanguage \"pt\" \"pt\" \"utf-8\"\nGenericLanguage \"en\" \"en\" \"utf-8\"\n"
                  "GenericRateAdd 0\nGenericRateMultiply 100\nGenericRateForceInteger 1\n");
    fs::create_directories(home_ + "/log");
    const ProgramResult started =
        RunProgram({kDaemon, "-d", "-c", "unix_socket", "-S", socket_, "-C", home_ + "/servidor",
                    "-L", home_ + "/log", "-l", "4", "-t", "0", "-P", home_ + "/pid"},
                   "", {}, home_, 20);
    if (started.status != 0 || !fs::exists(socket_)) {
      GTEST_SKIP() << "speech-dispatcher did not start: " << started.err;
    }
  }

  void TearDown() override {
    const std::string pid = fs::exists(home_ + "/pid") ? ReadFile(home_ + "/pid") : "";
    if (!pid.empty()) {
      // Not our child once it became a daemon: its end is seen by asking.
      const pid_t daemon = std::stoi(pid);
      kill(daemon, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (kill(daemon, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::map<std::string, std::string> Env() const {
    return {{"SPEECHD_ADDRESS", "unix_socket:" + socket_}};
  }
  std::string Said() const {
    return fs::exists(home_ + "/said.txt") ? ReadFile(home_ + "/said.txt") : "";
  }
  static std::string ServerIni(const std::string& servfala) {
    return "[TRADUTOR]\nSAPI=S\n[SERVFALA]\n" + servfala;
  }

  std::string home_ = MakeTempDir();
  std::string socket_ = home_ + "/fala.sock";
};

TEST_F(SpeechServerEngine, TheServerSaysTheTextsWithTheVoiceAndRateChosen) {
  struct Case {
    const char* servfala;
    const char* voice_and_rate;
  };
  const Case cases[] = {
      {"TIPOSAPI=5\nVOZ=2\nVELOCIDADE=7\n", "segunda 70"},
      {"TIPOSAPI=54\nVOZ=3\nVELOCIDADE=10\n", "terceira 100"},
      {"TIPOSAPI=0\nVOZ=1\n", "primeira 0"},
      // A voice the server does not have: the first, at the normal rate.
      {"TIPOSAPI=5\nVOZ=4\nVELOCIDADE=7\n", "primeira 0"},
      {"TIPOSAPI=5\nVOZ=0\nVELOCIDADE=7\n", "primeira 0"},
      // A rate in words per minute means nothing to the server.
      {"TIPOSAPI=5\nVOZ=2\nVELOCIDADE=175\n", "segunda 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.servfala);
    fs::remove(home_ + "/said.txt");
    const SpokenRun run =
        RunWithIni(home_, ServerIni(c.servfala), "escreve \"bom dia, você\"\n", Env());
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "bom dia, você\n");
    EXPECT_EQ(run.transcript, "fala: bom dia, você\nfala: Fim do script\n");
    const std::string v = c.voice_and_rate;
    EXPECT_EQ(Said(), "começo " + v + " bom dia, você\nfim bom dia, você\ncomeço " + v +
                          " Fim do script\nfim Fim do script\n");
    // The server plays through the desktop's sound server: nothing of it
    // reaches our sound output.
    EXPECT_FALSE(run.wave.valid);
  }
}

// The second text waits for the end of the first; a key cancels what the
// server is saying and the key stays for the script.
TEST_F(SpeechServerEngine, IsSpeakingUntilTheEndAndAKeyCancels) {
  WriteFile(home_ + "/config/Orbela/Orbela.ini", ServerIni("TIPOSAPI=5\n"));
  WriteFile(home_ + "/fala.q",
            "fala \"um\"\nfala \"uma frase longa\"\nfala \"depois\"\nle tecla k\n"
            "escreve \"parou\"\n");
  std::map<std::string, std::string> env = Env();
  env["MORVENTA_CONSOLE"] = "plain";
  env["MORVENTA_AUDIO"] = "null";
  env["HOME"] = home_;
  env["XDG_CONFIG_HOME"] = home_ + "/config";
  PlainSession s({QUINTERA_BINARY, home_ + "/fala.q"}, env, home_);
  ASSERT_TRUE(s.WaitUntil([&] { return Said().find("começo primeira 0 uma frase longa") != std::string::npos; }))
      << Said();
  EXPECT_EQ(Said(), "começo primeira 0 um\nfim um\ncomeço primeira 0 uma frase longa\n");
  const auto pressed = std::chrono::steady_clock::now();
  s.Send("x");
  ASSERT_TRUE(s.WaitForOutput("parou")) << s.output();
  // Long before the ten seconds of the long text.
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(), 0);
  const std::string said = Said();
  EXPECT_EQ(said.find("fim uma frase longa"), std::string::npos) << said;
  EXPECT_EQ(said.find("depois"), std::string::npos) << said;
}

// An empty text is still said (as one space), and its end is awaited.
TEST_F(SpeechServerEngine, AnEmptyTextIsOneSpace) {
  const SpokenRun run =
      RunWithIni(home_, ServerIni("TIPOSAPI=5\n"), "fala \"\"\nfala \"bom\"\n", Env());
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  const std::string said = Said();
  EXPECT_EQ(said.rfind("começo primeira 0\nfim\ncomeço primeira 0 bom\nfim bom\n", 0), 0u) << said;
}

// No server where libspeechd looks: the console's own voice speaks, and the
// user is shown nothing about it.
TEST(SpeechServerMissing, TheConsolesVoiceSpeaksAndNothingIsShown) {
  const std::string home = MakeTempDir();
  const SpokenRun run = RunWithIni(home, "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n",
                                   "escreve \"bom dia\"\n",
                                   {{"SPEECHD_ADDRESS", "unix_socket:" + home + "/ninguem.sock"}});
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "bom dia\n");
  EXPECT_EQ(run.result.err, "");
  ASSERT_TRUE(run.wave.valid);
  EXPECT_EQ(run.wave.rate, 11025);
  EXPECT_EQ(run.wave.bits, 8);
  EXPECT_GT(run.Seconds(), 0.5);
  fs::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
