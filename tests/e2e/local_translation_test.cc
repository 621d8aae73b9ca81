// The translator with [TRADUTOR] SERVICO=LOCAL: the three jobs translated by
// the machine's own Apertium, checked against what the apertium commands
// give from a shell; the languages it lacks and a missing engine said
// plainly; programs that die or stop in the middle; and nothing sent over
// any network.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/doubles/virtual_desktop.h"
#include "tests/support/run_program.h"
#include "tests/support/translator_session.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLocalIni = "[TRADUTOR]\nSERVICO=Local\n";

std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(TrimBlanks(line));
  return lines;
}

// The programs of the pairs the translator started, in the order they
// started: its children but the one-shot filters, which come and go.
std::vector<pid_t> PairPrograms(pid_t parent) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (const dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    const std::string name = line.substr(line.find('(') + 1, close - line.find('(') - 1);
    char state;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != parent) continue;
    if (name != "apertium-destxt" && name != "apertium-retxt") found.push_back(pid);
  }
  if (proc) closedir(proc);
  std::sort(found.begin(), found.end());
  return found;
}

// The bytes waiting in a process's standard input, when that is a pipe.
int BytesWaitingFor(pid_t pid) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  int bytes = 0;
  if (ioctl(fd, FIONREAD, &bytes) != 0) bytes = 0;
  close(fd);
  return bytes;
}

// A phrase for each kind of pair: a pair of its own, Spanish on one side,
// Spanish on both sides. What is shown and spoken is Apertium's answer.
TEST(LocalTranslation, TranslatesPhrasesThroughEveryKindOfPair) {
  struct Case {
    int from, to;  // menu items: 2 Espanhol, 3 Francês, 4 Inglês, 5 Italiano, 6 Português
    const char* phrase;
    std::vector<std::string> modes;
  };
  const Case cases[] = {
      {6, 2, "O gato comeu o peixe.", {"pt-es"}},
      {6, 4, "Bom dia, como vai você?", {"pt-es", "spa-eng"}},
      {4, 6, "The children read the newspaper every day.", {"eng-spa", "es-pt_BR"}},
      {3, 5, "Le chat mange le poisson.", {"fr-es", "spa-ita"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    const std::string expected = TrimBlanks(ApertiumFromShell(c.modes, c.phrase));
    ASSERT_FALSE(expected.empty());
    Translator t(true, {}, kLocalIni);
    ASSERT_TRUE(t.Choose(c.from, c.to, 1)) << t.Dump();
    ASSERT_TRUE(t.Said("Digite o texto a traduzir:")) << t.Dump();
    ASSERT_TRUE(t.Type(std::string(c.phrase) + "<Enter>", "Editore a resposta")) << t.Dump();
    ASSERT_TRUE(t.Said(expected + "\n")) << expected << "\n" << t.Dump();
    EXPECT_TRUE(t.s().WaitForText(expected)) << t.Dump();
    ASSERT_TRUE(t.Type("<Enter>", "Digite o texto a traduzir:") &&
                t.Type("<Enter>", "Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu"))
        << t.Dump();
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  }
}

// Thirty sentences, one a line: thirty lines, in order, each Apertium's.
TEST(LocalTranslation, TranslatesAFileLineForLine) {
  const char* const subjects[] = {"O gato", "A menina", "O professor", "Meu irmão", "A vizinha"};
  const char* const deeds[] = {"comeu o peixe", "leu o jornal", "abriu a janela", "chegou cedo",
                               "comprou pão na padaria", "visitou a escola"};
  std::string text;
  for (int i = 0; i < 30; ++i) text += std::string(subjects[i % 5]) + " " + deeds[i % 6] + " no dia " + std::to_string(i + 1) + ".\n";
  Translator t(true, {}, kLocalIni);
  WriteFile(t.home() + "/frases.txt", text);
  ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
  ASSERT_TRUE(t.Type("frases.txt<Enter>", "Iniciando a tradução")) << t.Dump();
  ASSERT_TRUE(t.Said("Resultado salvo em ~/morventa-light/arquivos traduzidos/frases_en.txt")) << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  const std::string out = ReadFile(t.home() + "/morventa-light/arquivos traduzidos/frases_en.txt");
  EXPECT_EQ(out.find('\n'), out.find("\r\n") + 1) << "lines end in CR LF";
  const std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines, Lines(ApertiumFromShell({"pt-es", "spa-eng"}, text)));
}

// Two lines from another program on the X clipboard: their translation
// goes back with the same line break.
TEST(LocalTranslation, TranslatesTheClipboardIntoTheClipboard) {
  VirtualDesktop x;
  if (!x.available()) GTEST_SKIP() << "Xvfb could not start";
  const std::string source = "Bom dia.\nO gato comeu o peixe.";
  ASSERT_TRUE(PutXClipboard(x.display_name(), source));

  Translator t(true, {}, kLocalIni, {{"DISPLAY", x.display_name()}});
  ASSERT_TRUE(t.Choose(6, 2, 3)) << t.Dump();
  ASSERT_TRUE(t.Said("Resultado copiado para  aárea de transferência")) << t.Dump();
  const std::string copied = ReadXClipboard(x.display_name());
  EXPECT_EQ(Lines(copied), Lines(ApertiumFromShell({"pt-es"}, source)));
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 1) << copied;
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

// German on either side, or an engine that is not installed: said, shown,
// and back to the language menus; nothing waits.
TEST(LocalTranslation, SaysWhatTheLocalTranslatorCannotDoAndGoesBackToTheMenus) {
  const std::string empty = MakeTempDir();
  struct Case {
    const char* name;
    int from, to;
    std::map<std::string, std::string> env;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"German source", 1, 4, {}, {"O tradutor local não traduz de Alemão para Inglês."}},
      {"German target", 6, 1, {}, {"O tradutor local não traduz de Português para Alemão."}},
      {"no Apertium",
       6,
       4,
       {{"PATH", empty}, {"APERTIUM_DATADIR", empty}},
       {"O tradutor local não traduz de Português para Inglês neste computador.",
        "Instale os pacotes do Debian: apertium apertium-es-pt apertium-eng-spa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Translator t(true, {}, kLocalIni, c.env);
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:") &&
                t.Type(Translator::Downs(c.from) + "<Enter>", "Selecione idioma de destino:") &&
                t.Type(Translator::Downs(c.to) + "<Enter>", "De "))
        << t.Dump();
    for (const auto& line : c.said) {
      ASSERT_TRUE(t.Said(line + "\n")) << line << "\n" << t.Dump();
      EXPECT_TRUE(t.s().WaitForText(line)) << t.Dump();
    }
    ASSERT_TRUE(t.Said("Escolha as opções de tradução ou tecle escape para sair.")) << t.Dump();
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
    EXPECT_EQ(t.transcript().find("Escolha uma opção:"), std::string::npos) << "no job is offered";
  }
  fs::remove_all(empty);
}

// A program of the first pair that dies in the middle of a file: the job
// stops as when the service fails, and the next translation runs on
// programs started afresh. The program is stopped first, so that the file
// is sure to be under way in it when it dies. (A program that dies with no
// text in it is only started again.)
TEST(LocalTranslation, AProgramKilledInTheMiddleOfAFileStopsTheJob) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "O gato comeu o peixe na cozinha da casa grande.\n";
  Translator t(true, {}, kLocalIni);
  WriteFile(t.home() + "/longo.txt", text);
  ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
  const std::vector<pid_t> programs = PairPrograms(t.s().pid());
  ASSERT_FALSE(programs.empty()) << "the pair's programs start with the language menus";
  // The middle of pt-es, the first pair, which started first.
  const pid_t victim = programs[4];
  ASSERT_EQ(kill(victim, SIGSTOP), 0);
  ASSERT_TRUE(t.Type("longo.txt<Enter>", "Iniciando a tradução")) << t.Dump();
  // The file has reached the stopped program: its input holds bytes.
  ASSERT_TRUE(t.s().WaitUntil([&](const VtScreen&) { return BytesWaitingFor(victim) > 0; })) << t.Dump();
  ASSERT_EQ(kill(victim, SIGKILL), 0);
  ASSERT_TRUE(t.Said("O tradutor local parou antes de terminar a tradução.")) << t.Dump();
  ASSERT_TRUE(t.Said("Tradução de arquivo interrompida.")) << t.Dump();
  ASSERT_TRUE(t.Said("O que foi traduzido até aqui está em ~/morventa-light/arquivos traduzidos/longo_en.txt"))
      << t.Dump();
  ASSERT_TRUE(t.KeepTheLanguages() && t.Type("<Up><Enter>", "Digite o texto a traduzir:"))
      << t.Dump();
  const std::string expected = TrimBlanks(ApertiumFromShell({"pt-es", "spa-eng"}, "Bom dia."));
  ASSERT_TRUE(t.Type("Bom dia.<Enter>", "Editore a resposta") && t.Said(expected + "\n")) << t.Dump();
  t.s().Send(KeyBytes("<Enter><Enter><Esc>"));
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

// Escape while the engine works on a text (held here by a program that
// stopped answering): the phrase is given up at once, and the file job
// asks whether to stop, as with the web service.
TEST(LocalTranslation, EscapeGivesUpALongTranslation) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "A menina leu o jornal na escola.\n";
  Translator t(true, {}, kLocalIni);
  WriteFile(t.home() + "/texto.txt", text);
  ASSERT_TRUE(t.Choose(6, 2, 1)) << t.Dump();
  std::vector<pid_t> programs = PairPrograms(t.s().pid());
  ASSERT_FALSE(programs.empty());
  ASSERT_EQ(kill(programs.back(), SIGSTOP), 0);
  // Escape waits behind Enter, and is read while the translation is
  // under way.
  ASSERT_TRUE(t.Type("O gato comeu o peixe.<Enter><Esc>", "Tradução cancelada.")) << t.Dump();
  ASSERT_TRUE(t.KeepTheLanguages() && t.Type("<Down><Enter>", "Informe o arquivo")) << t.Dump();
  programs = PairPrograms(t.s().pid());
  ASSERT_FALSE(programs.empty());
  ASSERT_EQ(kill(programs.back(), SIGSTOP), 0);
  ASSERT_TRUE(t.Type("texto.txt<Enter>", "Iniciando a tradução")) << t.Dump();
  ASSERT_TRUE(t.Type("<Esc>", "Deseja parar a tradução?")) << t.Dump();
  ASSERT_TRUE(t.Type("s", "Tradução de arquivo interrompida.")) << t.Dump();
  EXPECT_FALSE(fs::exists(t.home() + "/morventa-light/arquivos traduzidos/texto_es.txt"));
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

// In a network namespace of its own, where no network exists at all, and
// watched for every connection it tries: a phrase is translated, and no
// connection leaves this machine (the Braille display's daemon, which the
// console looks for on the loopback, is the only one tried).
TEST(LocalTranslation, NothingIsSentAnywhere) {
  if (system("unshare -n true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespace may be made here";
  const std::string calls = MakeTempDir() + "/calls";
  // LeakSanitizer, in the sanitizers' build, cannot work under a tracer.
  Translator t(true, {}, kLocalIni, {{"ASAN_OPTIONS", "detect_leaks=0"}},
               {"/usr/bin/unshare", "-n", "/usr/bin/strace", "-f", "-qq", "-e", "trace=connect", "-o", calls,
                MORVENTA_LIGHT_BINARY});
  ASSERT_TRUE(t.Choose(6, 4, 1)) << t.Dump();
  const std::string expected = TrimBlanks(ApertiumFromShell({"pt-es", "spa-eng"}, "Boa noite, meus amigos."));
  ASSERT_TRUE(t.Type("Boa noite, meus amigos.<Enter>", "Editore a resposta") && t.Said(expected + "\n"))
      << t.Dump();
  t.s().Send(KeyBytes("<Enter><Enter><Esc>"));
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  std::istringstream traced(ReadFile(calls));
  for (std::string line; std::getline(traced, line);) {
    if (line.find("connect(") == std::string::npos || line.find("AF_INET") == std::string::npos) continue;
    const bool loopback = line.find("inet_addr(\"127.0.0.1\")") != std::string::npos ||
                          line.find("\"::1\"") != std::string::npos;
    EXPECT_TRUE(loopback) << line;
    EXPECT_EQ(line.find("htons(443)"), std::string::npos) << line;
  }
  fs::remove_all(fs::path(calls).parent_path());
}

}  // namespace
}  // namespace morventa::testing
