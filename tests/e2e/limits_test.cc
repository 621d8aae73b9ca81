// Texts without end: a script that doubles a text, a device that never ends
// a line, a peer that never does, a machine out of memory. Each ends the
// command that met it with a message and the run as failed; the program
// never aborts, and the lines of its files reach the disk.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/doubles/test_servers.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class Limits : public ::testing::Test {
 protected:
  void SetUp() override { home_ = MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(home_); }

  // Runs the script after a file of ours was written to, with the address
  // space bounded when memory_kb is given.
  ProgramResult Run(const std::string& script, long memory_kb = 0) {
    WriteFile(home_ + "/limite.q", "abre #2 \"guarda.txt\" &\nescreve #2 \"guardado\"\n" + script);
    std::vector<std::string> argv = {QUINTERA_BINARY, home_ + "/limite.q"};
    if (memory_kb > 0) {
      argv.insert(argv.begin(), {"/bin/sh", "-c", "ulimit -v " + std::to_string(memory_kb) +
                                                      " && exec \"$0\" \"$@\""});
    }
    return RunProgram(argv, "\r",
                      {{"MORVENTA_CONSOLE", "plain"},
                       {"MORVENTA_AUDIO", "null"},
                       {"HOME", home_},
                       {"XDG_CONFIG_HOME", home_ + "/config"}},
                      home_);
  }

  void ExpectFailedWith(const ProgramResult& r, const std::string& message) {
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nunca"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(home_ + "/guarda.txt"), "guardado\r\n");
  }

  std::string home_;
};

TEST_F(Limits, AScriptDoublingATextIsStoppedAt64MiB) {
  ExpectFailedWith(Run("seja t \"0123456789\"\nrepete i 40\n  concatena t t\nfim repete\nescreve \"nunca\"\n"),
                   "Texto longo demais para uma variável");
}

TEST_F(Limits, ALineWithoutEndFromADeviceIsRefused) {
  ExpectFailedWith(Run("abre #1 \"/dev/zero\"\nle #1 l\nescreve \"nunca\"\n"),
                   "Linha longa demais para ser lida");
}

TEST_F(Limits, ALineWithoutEndFromAPeerIsRefused) {
  std::atomic<bool> refused{false};
  TestServer server([&refused](ServerPeer& peer) {
    const std::string block(64 * 1024, 'x');
    while (peer.Send(block)) {
    }
    refused = true;
  });
  ExpectFailedWith(Run("conecta #1 \"127.0.0.1\" \"" + std::to_string(server.port()) +
                       "\" &\nle #1 l\nescreve \"nunca\"\n"),
                   "Linha longa demais para ser lida");
}

TEST_F(Limits, MemoryRunningOutEndsTheCommandNotTheProgram) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
  // 32 MiB fit; each byte of them replaced by 20 do not, in 400 MB.
  ExpectFailedWith(Run("seja t \"a\"\nrepete i 25\n  concatena t t\nfim repete\n"
                       "substitui t \"a\" \"bbbbbbbbbbbbbbbbbbbb\"\nescreve \"nunca\"\n",
                       400 * 1024),
                   "Memória insuficiente para o comando SUBSTITUI");
}

TEST_F(Limits, MemoryRunningOutInALineOfALoopEndsThatLine) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
  // SEJA's arguments are worked out once: the line runs without the text's
  // way, and still fails alone. 32 MiB copied fifteen times do not fit in 400 MB.
  std::string script = "seja t \"a\"\nrepete i 25\n  concatena t t\nfim repete\n";
  for (char letter = 'a'; letter <= 'o'; ++letter) script += std::string("seja ") + letter + " t\n";
  script += "escreve \"nunca\"\n";
  ExpectFailedWith(Run(script, 400 * 1024), "Memória insuficiente para o comando SEJA");
}

}  // namespace
}  // namespace morventa::testing
