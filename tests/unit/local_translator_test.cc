// The local translator against the real Apertium of the machine: what it
// gives equals what the apertium commands give from a shell, pair by pair
// and through Spanish; its programs stay running from one text to the next;
// and a program that dies, stops or is given up never leaves a wrong
// answer behind.
#include "platform/translation/local_translator.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

using Clock = std::chrono::steady_clock;
using State = LocalTranslator::State;
using namespace std::chrono_literals;

// Far more than any translation here needs; only a fault reaches it.
constexpr auto kGenerous = 60s;

LocalTranslatorSettings Settings() {
  LocalTranslatorSettings settings;
  settings.search_path = "/usr/local/bin:/usr/bin:/bin";
  return settings;
}

// Polls as a program would, waiting on the descriptor between polls.
State Finish(LocalTranslator& translator) {
  const auto deadline = Clock::now() + kGenerous;
  for (;;) {
    const State state = translator.Poll();
    if (state != State::kWorking || Clock::now() > deadline) return state;
    pollfd ready{translator.descriptor(), POLLIN, 0};
    poll(&ready, 1, 20);
  }
}

std::string Translate(LocalTranslator& translator, const char* from, const char* to, const std::string& text) {
  translator.Begin(from, to, text);
  const State state = Finish(translator);
  EXPECT_EQ(state, State::kDone) << from << "-" << to;
  return translator.TakeResult();
}

// Lines, a paragraph, accents, and every sign the engine's stream format
// would take for its own.
const std::string kPortuguese =
    "Bom dia. O gato comeu o peixe na cozinha.\n"
    "A menina disse que a casa é grande e bonita\n"
    "\n"
    "Sinais [entre] {chaves} <b> a^b $5 @casa \\ barra/ e fim.";

TEST(LocalTranslator, GivesWhatTheApertiumCommandsGiveForEveryKindOfPair) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> modes;
    std::string text;
  };
  const std::string english = "Good morning. The children read the newspaper every day.\nWhere is the station?";
  const std::string french = "Bonjour. Le chat mange le poisson dans la cuisine.\nIl fait beau aujourd'hui.";
  const std::string italian = "Buongiorno. Il gatto mangia il pesce.\nDove abita tua sorella?";
  const std::string spanish = "Buenos días. El gato come el pescado.\nMañana vamos a la playa.";
  const Case cases[] = {
      {"pt", "es", {"pt-es"}, kPortuguese},               // a pair of its own
      {"es", "pt", {"es-pt_BR"}, spanish},                // Brazilian Portuguese
      {"it", "es", {"ita-spa"}, italian},                 // through cg-proc
      {"pt", "en", {"pt-es", "spa-eng"}, kPortuguese},    // Spanish on one side
      {"en", "pt", {"eng-spa", "es-pt_BR"}, english},
      {"fr", "it", {"fr-es", "spa-ita"}, french},         // on both sides
  };
  LocalTranslator translator(Settings());
  for (const auto& c : cases) {
    EXPECT_EQ(translator.Check(c.from, c.to).status, LocalPairStatus::kReady) << c.from << "-" << c.to;
    EXPECT_EQ(Translate(translator, c.from, c.to, c.text), ApertiumFromShell(c.modes, c.text)) << c.from << "-" << c.to;
  }
}

TEST(LocalTranslator, KeepsItsProgramsRunningFromOneTextToTheNext) {
  LocalTranslator translator(Settings());
  ASSERT_EQ(translator.Prepare("pt", "en").status, LocalPairStatus::kReady);
  const std::vector<pid_t> started = translator.pids();
  ASSERT_FALSE(started.empty());
  const char* const texts[] = {"Bom dia.", "O gato comeu o peixe.", "", "Até amanhã, meu amigo!"};
  for (const char* text : texts) {
    EXPECT_EQ(Translate(translator, "pt", "en", text), ApertiumFromShell({"pt-es", "spa-eng"}, text)) << text;
  }
  EXPECT_EQ(translator.pids(), started);
  // Another pair ends the programs of the pairs it does not use.
  EXPECT_EQ(Translate(translator, "it", "es", "Buongiorno."), ApertiumFromShell({"ita-spa"}, "Buongiorno."));
  for (pid_t pid : started) EXPECT_NE(kill(pid, 0), 0) << pid << " still runs";
}

TEST(LocalTranslator, SaysWhatItCannotTranslateAndWhatToInstall) {
  const std::string empty = MakeTempDir();
  std::filesystem::create_directories(empty + "/modes");
  // The engine's programs but not the lexical selector some pairs need.
  const std::string partial = MakeTempDir();
  for (const char* program : {"apertium-destxt", "apertium-retxt", "apertium-wblank-mode", "apertium-tagger",
                              "apertium-pretransfer", "apertium-transfer", "apertium-interchunk",
                              "apertium-postchunk", "apertium-wblank-attach", "apertium-wblank-detach", "lt-proc"}) {
    std::filesystem::create_symlink(std::string("/usr/bin/") + program, partial + "/" + program);
  }
  struct Case {
    const char* name;
    std::string data_dir;
    std::string search_path;
    const char* from;
    const char* to;
    LocalPairStatus status;
    std::vector<std::string> packages;
  } const cases[] = {
      {"German", "/usr/share/apertium", "/usr/bin", "de", "en", LocalPairStatus::kNoPair, {}},
      {"German target", "/usr/share/apertium", "/usr/bin", "pt", "de", LocalPairStatus::kNoPair, {}},
      {"unknown code", "/usr/share/apertium", "/usr/bin", "xx", "pt", LocalPairStatus::kNoPair, {}},
      {"itself", empty, empty, "pt", "pt", LocalPairStatus::kReady, {}},
      {"no data", empty, "/usr/bin", "pt", "en", LocalPairStatus::kNotInstalled,
       {"apertium-es-pt", "apertium-eng-spa"}},
      {"no engine", "/usr/share/apertium", empty, "fr", "es", LocalPairStatus::kNotInstalled, {"apertium"}},
      {"no lexical selector", "/usr/share/apertium", partial, "en", "es", LocalPairStatus::kNotInstalled,
       {"apertium-lex-tools"}},
      {"pair without it", "/usr/share/apertium", partial, "pt", "es", LocalPairStatus::kReady, {}},
  };
  for (const auto& c : cases) {
    LocalTranslator translator({c.data_dir, c.search_path, 30s});
    const LocalPairCheck check = translator.Prepare(c.from, c.to);
    EXPECT_EQ(check.status, c.status) << c.name;
    EXPECT_EQ(check.packages, c.packages) << c.name;
    // Asked all the same, it ends at once instead of waiting for nothing.
    translator.Begin(c.from, c.to, "Bom dia.");
    EXPECT_EQ(Finish(translator), c.status == LocalPairStatus::kReady ? State::kDone : State::kEnded) << c.name;
  }
  std::filesystem::remove_all(empty);
  std::filesystem::remove_all(partial);
}

// A program of the pair that dies, or stops, in the middle of a text: the
// translation ends at once, or at the silence limit, and the next one runs
// on programs started afresh and gets its own answer. The program is
// stopped first, so that the text is sure to be held in the middle.
TEST(LocalTranslator, AProgramThatDiesOrStopsEndsTheTranslationAndTheNextStartsAfresh) {
  struct Case {
    const char* name;
    bool killed;
    State state;
  } const cases[] = {
      {"killed", true, State::kEnded},
      {"stopped", false, State::kSilent},
  };
  for (const auto& c : cases) {
    LocalTranslatorSettings settings = Settings();
    settings.silence_limit = 500ms;
    LocalTranslator translator(settings);
    ASSERT_EQ(translator.Prepare("pt", "es").status, LocalPairStatus::kReady);
    const std::vector<pid_t> pids = translator.pids();
    const pid_t middle = pids[pids.size() / 2];
    kill(middle, SIGSTOP);
    translator.Begin("pt", "es", "O gato comeu o peixe.");
    translator.Begin("pt", "es", "Bom dia.");
    EXPECT_EQ(translator.Poll(), State::kWorking) << c.name;
    if (c.killed) kill(middle, SIGKILL);
    EXPECT_EQ(Finish(translator), c.state) << c.name;
    EXPECT_EQ(translator.TakeResult(), "") << c.name;
    EXPECT_EQ(translator.pending(), 0u) << c.name << ": every text under way is lost";
    EXPECT_TRUE(translator.pids().empty()) << c.name << ": the broken programs were ended";
    EXPECT_EQ(Translate(translator, "pt", "es", "Bom dia."), ApertiumFromShell({"pt-es"}, "Bom dia.")) << c.name;
  }
}

// Programs that ended while nothing was under way start again for the next
// text, which is translated as if nothing had happened.
TEST(LocalTranslator, ProgramsThatEndedBetweenTextsStartAgain) {
  LocalTranslator translator(Settings());
  ASSERT_EQ(translator.Prepare("pt", "es").status, LocalPairStatus::kReady);
  const std::vector<pid_t> pids = translator.pids();
  kill(pids.front(), SIGKILL);
  // A signal ends a process a moment after it is sent.
  const auto deadline = Clock::now() + kGenerous;
  while (Clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pids.front()) + "/stat");
    std::string line;
    std::getline(stat, line);
    if (line.empty() || line[line.rfind(')') + 2] == 'Z') break;
  }
  EXPECT_EQ(Translate(translator, "pt", "es", "Bom dia."), ApertiumFromShell({"pt-es"}, "Bom dia."));
  EXPECT_NE(translator.pids(), pids);
}

// Texts given one after another without waiting come back whole, each its
// own, in the order given, through both pairs at once.
TEST(LocalTranslator, TextsGivenTogetherComeBackInOrder) {
  LocalTranslator translator(Settings());
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      text += "A menina " + std::to_string(i) + " leu o jornal " + std::to_string(line) + " na escola.\n";
    }
    texts.push_back(text);
    translator.Begin("pt", "en", text);
  }
  EXPECT_EQ(translator.pending(), texts.size());
  for (const auto& text : texts) {
    ASSERT_EQ(Finish(translator), State::kDone);
    EXPECT_EQ(translator.TakeResult(), ApertiumFromShell({"pt-es", "spa-eng"}, text));
  }
  EXPECT_EQ(translator.state(), State::kIdle);
}

TEST(LocalTranslator, AGivenUpTranslationLeavesNothingForTheNext) {
  LocalTranslator translator(Settings());
  ASSERT_EQ(translator.Prepare("pt", "en").status, LocalPairStatus::kReady);
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "O gato comeu o peixe na cozinha da casa grande.\n";
  translator.Begin("pt", "en", long_text);
  // Given up in the middle, wherever that is.
  for (int i = 0; i < 5; ++i) translator.Poll();
  translator.Cancel();
  EXPECT_EQ(translator.state(), State::kIdle);
  EXPECT_EQ(translator.pending(), 0u);
  EXPECT_EQ(Translate(translator, "pt", "en", "Bom dia."), ApertiumFromShell({"pt-es", "spa-eng"}, "Bom dia."));
  // Another pair while one is under way gives the first one up too.
  translator.Begin("pt", "en", long_text);
  translator.Poll();
  EXPECT_EQ(Translate(translator, "pt", "es", "Boa noite."), ApertiumFromShell({"pt-es"}, "Boa noite."));
  EXPECT_EQ(translator.pending(), 0u);
}

}  // namespace
}  // namespace morventa::testing
