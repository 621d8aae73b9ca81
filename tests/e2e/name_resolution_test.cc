// Host names looked up through a name server of the test's own, in a network
// of the test's own: a name found is connected to, a name that does not
// exist fails as a refused connection does, and a name server that never
// answers holds nothing up: a signal ends the program at once.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

// Inside the sandbox's network nothing else listens.
constexpr const char* kPort = "4040";
constexpr const char* kGreeting = "ola do servidor";

class NameResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system(NAME_SERVER_SANDBOX " --probe") != 0) {
      GTEST_SKIP() << "user namespaces are not available here";
    }
    home_ = MakeTempDir();
    WriteFile(home_ + "/config/Orbela/Orbela.ini", "");
  }
  void TearDown() override {
    if (!home_.empty()) std::filesystem::remove_all(home_);
  }

  std::vector<std::string> Sandboxed(const std::string& script) {
    WriteFile(home_ + "/nomes.q", script);
    return {NAME_SERVER_SANDBOX, kPort, kGreeting, log(), QUINTERA_BINARY, home_ + "/nomes.q"};
  }
  std::string log() const { return home_ + "/perguntas"; }

  std::string home_;
};

TEST_F(NameResolution, ANameIsLookedUpAndConnectedTo) {
  const struct {
    const char* host;
    const char* shown;
  } cases[] = {
      {"servidor.teste", "situacao 0\nola do servidor de 127.0.0.1\n"},
      {"Servidor.Teste", "situacao 0\nola do servidor de 127.0.0.1\n"},
      {"inexistente.teste", "situacao 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const auto r = RunProgram(Sandboxed(std::string("conecta #1 \"") + c.host + "\" \"" + kPort +
                                        "\" &\n"
                                        "checa c\n"
                                        "escreve \"situacao \" c\n"
                                        "se c = \"1\" termina\n"
                                        "le #1 l\n"
                                        "ip remoto #1 r\n"
                                        "escreve l \" de \" r\n"),
                              "\r",
                              {{"MORVENTA_CONSOLE", "plain"},
                               {"MORVENTA_AUDIO", "null"},
                               {"HOME", home_},
                               {"XDG_CONFIG_HOME", home_ + "/config"}},
                              home_);
    EXPECT_EQ(r.out, c.shown) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST_F(NameResolution, ASignalEndsALookupThatNoNameServerAnswers) {
  auto s = std::make_unique<PtySession>(
      Sandboxed("escreve \"procurando\"\nconecta #1 \"mudo.teste\" \"4040\" &\nescreve \"desistiu\"\n"),
      TerminalEnvironment(home_), home_);
  ASSERT_TRUE(s->WaitForText("procurando")) << s->screen().Text();
  // The question has reached the name server: the program is waiting for
  // an answer that never comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(log()).find("mudo.teste") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the name was never asked for";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  s->Signal(SIGTERM);
  // The resolver alone would wait minutes for the silent server.
  constexpr int kConsoleClosed = 3;
  EXPECT_EQ(s->WaitExit(5000), kConsoleClosed) << s->screen().Text();
  EXPECT_EQ(s->screen().Text().find("desistiu"), std::string::npos);
}

}  // namespace
}  // namespace morventa::testing
