// The window and input commands' own rules (JANELA's title patterns, ACIONA's
// key names, the dead-key table), and the commands with no desktop around:
// JANELA finds nothing, the rest do nothing, and faulty arguments still fail.
#include "commands/window_commands.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/environment.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

struct TitleCase {
  const char* pattern;
  const char* title;
  bool matches;
};

class TitlePatternTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitlePatternTest, MatchesAfterUpperText) {
  const auto& c = GetParam();
  EXPECT_EQ(TitleMatches(ParseTitlePattern(Ansi(c.pattern)), Ansi(c.title)), c.matches)
      << c.pattern << " in " << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitlePatternTest,
    ::testing::Values(TitleCase{"bloco", "Sem título - Bloco de notas", true},
                      TitleCase{"*Bloco", "Sem título - Bloco de notas", false},
                      TitleCase{"*Bloco", "Bloco de notas", true},
                      TitleCase{"notas*", "Bloco de notas", true},
                      TitleCase{"notas*", "Notas da reunião", false},
                      // The end counts, not the first place the pattern is found.
                      TitleCase{"notas*", "Notas - Bloco de notas", true},
                      TitleCase{"*bloco de notas*", "Bloco de notas", true},
                      TitleCase{"*bloco*", "Bloco de notas", false},
                      TitleCase{"reunião", "NOTAS DA REUNIÃO", true},
                      TitleCase{"ÇÃO", "informação", true},
                      TitleCase{"planilha", "Bloco de notas", false}));

struct KeyCase {
  const char* value;
  bool valid;
  int virtual_key;
  char32_t character;
  bool ctrl, shift, alt;
};

class KeyCombinationTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCombinationTest, ReadsPrefixesInTheirOrderThenOneKey) {
  const auto& c = GetParam();
  const auto key = ParseKeyCombination(Ansi(c.value));
  ASSERT_EQ(key.has_value(), c.valid) << c.value;
  if (!key) return;
  EXPECT_EQ(key->virtual_key, c.virtual_key) << c.value;
  EXPECT_EQ(key->character, c.character) << c.value;
  EXPECT_EQ(key->mods.ctrl, c.ctrl) << c.value;
  EXPECT_EQ(key->mods.shift, c.shift) << c.value;
  EXPECT_EQ(key->mods.alt, c.alt) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCombinationTest,
    ::testing::Values(KeyCase{"ctrl+shift+s", true, 'S', 0, true, true, false},
                      KeyCase{"shift+ctrl+s", false, 0, 0, false, false, false},
                      KeyCase{"CTRL+ALT+DEL", true, 46, 0, true, false, true},
                      KeyCase{"#116", true, 116, 0, false, false, false},
                      KeyCase{"ctrl+#13", true, 13, 0, true, false, false},
                      KeyCase{"#x", false, 0, 0, false, false, false},
                      KeyCase{"F12", true, 123, 0, false, false, false},
                      KeyCase{"F13", false, 0, 0, false, false, false},
                      KeyCase{"CTRL+", false, 0, 0, false, false, false},
                      KeyCase{"pagedn", true, 34, 0, false, false, false},
                      KeyCase{"alt+4", true, '4', 0, false, false, true},
                      // A character that is no virtual-key code is its own key.
                      KeyCase{"ctrl+,", true, 0, U',', true, false, false},
                      KeyCase{"ctrl+ç", true, 0, U'ç', true, false, false}));

TEST(DeadKeys, AccentedLettersHaveTheirAccentAndLetterOthersNone) {
  struct Case {
    const char* letter;
    Accent accent;
    char base;
  };
  const Case cases[] = {{"á", Accent::kAcute, 'a'},     {"À", Accent::kGrave, 'A'},
                        {"ê", Accent::kCircumflex, 'e'}, {"Ã", Accent::kTilde, 'A'},
                        {"ñ", Accent::kTilde, 'n'},      {"ü", Accent::kDiaeresis, 'u'},
                        {"Ÿ", Accent::kDiaeresis, 'Y'},  {"ý", Accent::kAcute, 'y'},
                        {"ç", Accent::kNone, 0},         {"Å", Accent::kNone, 0},
                        {"ß", Accent::kNone, 0},         {"a", Accent::kNone, 0}};
  for (const auto& c : cases) {
    const AccentedLetter got = DeadKeyOf(static_cast<unsigned char>(Ansi(c.letter)[0]));
    EXPECT_EQ(got.accent, c.accent) << c.letter;
    EXPECT_EQ(got.base, static_cast<unsigned char>(c.base)) << c.letter;
  }
}

// No display: nothing is found and nothing is sent, but the script runs on.
TEST(WindowCommandsWithoutDesktop, JanelaFindsNothingAndTheRestDoNothing) {
  TestRuntime t;
  t.rt().console.ClipboardPut("texto antigo");
  EXPECT_TRUE(t.Line("janela normal \"bloco\""));
  EXPECT_EQ(t.rt().operation_status, 1);
  EXPECT_TRUE(t.Line("janela fecha \"*\""));
  EXPECT_EQ(t.rt().operation_status, 1);
  EXPECT_TRUE(t.Line("digita \"olá\""));
  EXPECT_TRUE(t.Line("aciona \"ctrl+shift+s\""));
  EXPECT_TRUE(t.Line("clica duplo 10, 20"));
  EXPECT_TRUE(t.Line("captura campo c"));
  EXPECT_EQ(t.Var("c"), "");
  EXPECT_TRUE(t.Line("captura título t"));
  EXPECT_EQ(t.Var("t"), "");
  EXPECT_TRUE(t.Line("handle h"));
  EXPECT_EQ(t.Var("h"), "0");
}

TEST(WindowCommandsWithoutDesktop, FaultyArgumentsFail) {
  const char* lines[] = {
      "janela",                 // no action
      "janela pisca \"bloco\"",  // no such action, though no window matches
      "digita \"a\" \"b\"",      // one value only
      "aciona \"\"",
      "aciona \"shift+ctrl+s\"",
      "aciona \"F13\"",
      "aciona \"CTRL+\"",
      "clica 10",               // no y
      "clica tela x, 20",       // x is no number
      "clica 10, 20 30",        // something after y
      "captura titulo",         // no variable
      "handle",
  };
  for (const char* line : lines) {
    TestRuntime t;
    t.Var("x") = "dez";
    EXPECT_FALSE(t.Line(line)) << line;
  }
}

TEST(WindowCommandsWithoutDesktop, HandleIsTheTerminalsWindowWhenTheConsoleHasNone) {
  TestRuntime t([](RuntimeOptions& options) { options.terminal_window = 4242; });
  EXPECT_TRUE(t.Line("handle h"));
  EXPECT_EQ(t.Var("h"), "4242");
}

// On a Wayland desktop an X display (Xwayland) shows few programs: windows
// are reached only where X is the desktop itself.
TEST(WindowDisplay, IsTheXDisplayUnlessAWaylandCompositorAnswers) {
  const std::string runtime_dir = MakeEmptyDir();
  ProgramEnvironment env;
  env.audio = "null";
  env.displays = {":5", "wayland-9", runtime_dir};
  EXPECT_EQ(RuntimeOptionsFor(env, {}).window_display, ":5") << "no compositor listens yet";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = runtime_dir + "/wayland-9";
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  EXPECT_EQ(RuntimeOptionsFor(env, {}).window_display, "");
  close(fd);
  std::filesystem::remove_all(runtime_dir);
}

}  // namespace
}  // namespace morventa::testing
