// local_translation_bench [RUNS]: the translator with SERVICO=LOCAL beside
// the same Apertium commands run from a shell, in turn, in one run.
//
//   phrase  Enter on a Portuguese phrase to its English translation on the
//           screen, the real morventa-light in a pseudo-terminal, against
//           `printf %s PHRASE | apertium -u pt-es | apertium -u spa-eng`;
//   file    Enter on the name of a 1,000-line Portuguese file (data/corpus,
//           its lines repeated) to "Resultado salvo", against
//           `apertium -u pt-es < FILE | apertium -u spa-eng > OUT`.
//
// Prints each side's median and the median of the ratios pair by pair
// (ours / shell), the figure the goals are written against: a phrase no more
// than 1.5 times the shell's, the file no more than 2 times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace morventa::testing;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kPhrases[] = {
    "O gato comeu o peixe na cozinha.",
    "Amanhã vamos visitar a minha avó no interior.",
    "A reunião da escola foi adiada para a próxima semana.",
};

std::string ThousandLines() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(MORVENTA_CORPUS_DIR)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const auto& f : files) {
    const std::string text = ReadFile(f.string());
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      if (end > from) lines.push_back(text.substr(from, end - from));
    }
  }
  std::string out;
  for (size_t i = 0; i < 1000; ++i) out += lines[i % lines.size()] + "\n";
  return out;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Shell(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

class Translator {
 public:
  explicit Translator(const std::string& home)
      : s_({MORVENTA_LIGHT_BINARY},
           {{"MORVENTA_CONSOLE", "terminal"},
            {"MORVENTA_AUDIO", "null"},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"}},
           home) {}

  // Keys, then the wait until the program waits for the next one.
  bool Step(const std::string& keys) {
    const size_t from = s_.output().size();
    s_.Send(KeyBytes(keys));
    return s_.WaitUntil([&](const VtScreen& v) {
      return s_.output().find("\x1b[?25l", from) != std::string::npos && v.cursor_visible();
    });
  }
  PtySession& s() { return s_; }

 private:
  PtySession s_;
};

void Fail(Translator& t, const char* what) {
  std::fprintf(stderr, "%s\n%s\n", what, t.s().screen().Text().c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  const std::string home = MakeTempDir();
  fs::create_directories(home + "/morventa-light");
  WriteFile(home + "/config/Orbela/Orbela.ini", "[TRADUTOR]\nSERVICO=LOCAL\n");
  WriteFile(home + "/mil.txt", ThousandLines());
  Translator t(home);
  if (!t.s().WaitForText("origem:")) Fail(t, "no menu");
  // Português to Inglês, typed phrases.
  if (!t.Step("<Down><Down><Down><Down><Down><Enter>") || !t.Step("<Down><Down><Down><Enter>") || !t.Step("<Enter>"))
    Fail(t, "menus");

  std::vector<double> ours, shell, ratios;
  if (!t.s().WaitForText("Digite o texto a traduzir:")) Fail(t, "phrase job");
  for (int i = 0; i < runs; ++i) {
    const std::string phrase = kPhrases[i % 3];
    WriteFile(home + "/frase.txt", phrase);
    const double b = Shell("apertium -u pt-es < '" + home + "/frase.txt' | apertium -u spa-eng > '" + home +
                           "/frase_en.txt'");
    std::string expected = ReadFile(home + "/frase_en.txt");
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) expected.pop_back();
    const size_t from = t.s().output().size();
    const auto start = Clock::now();
    t.s().Send(KeyBytes(phrase + "<Enter>"));
    if (!t.s().WaitUntil([&](const VtScreen&) { return t.s().output().find(expected, from) != std::string::npos; }))
      Fail(t, "phrase");
    const double a = Seconds(Clock::now() - start);
    ours.push_back(a);
    shell.push_back(b);
    ratios.push_back(a / b);
    // Review ends with Enter; the next phrase is asked for.
    if (!t.Step("<Enter>")) Fail(t, "next phrase");
  }
  std::printf("phrase  ours median %.3f s  shell median %.3f s  ratio median %.2f (min %.2f, max %.2f)\n",
              Median(ours), Median(shell), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));

  ours.clear();
  shell.clear();
  ratios.clear();
  std::vector<double> translating;
  // An empty phrase: the menus again, on the languages chosen.
  if (!t.Step("<Enter>") || !t.Step("<Enter>") || !t.Step("<Enter>")) Fail(t, "menus for the file");
  for (int i = 0; i < runs; ++i) {
    const double b = Shell("apertium -u pt-es < '" + home + "/mil.txt' | apertium -u spa-eng > '" + home +
                           "/mil_shell.txt'");
    // The job menu opens on the last job chosen.
    if (!t.Step(i == 0 ? "<Down><Enter>" : "<Enter>") || !t.s().WaitForText("Informe o arquivo")) Fail(t, "file job");
    const size_t from = t.s().output().size();
    const auto start = Clock::now();
    t.s().Send(KeyBytes("mil.txt<Enter>"));
    // The job says four lines first, each with its pause, then begins.
    if (!t.s().WaitUntil([&](const VtScreen&) { return t.s().output().find("Iniciando", from) != std::string::npos; }))
      Fail(t, "file job start");
    const auto begun = Clock::now();
    if (!t.s().WaitUntil([&](const VtScreen&) { return t.s().output().find("Resultado salvo", from) != std::string::npos; },
                         600000))
      Fail(t, "file");
    const double a = Seconds(Clock::now() - start);
    translating.push_back(Seconds(Clock::now() - begun));
    ours.push_back(a);
    shell.push_back(b);
    ratios.push_back(a / b);
    if (!t.Step("") || !t.Step("<Enter>") || !t.Step("<Enter>")) Fail(t, "menus after the file");
  }
  std::printf("file    ours median %.3f s  shell median %.3f s  ratio median %.2f (min %.2f, max %.2f)\n",
              Median(ours), Median(shell), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  std::printf("        of which from \"Iniciando a tradução\" to \"Resultado salvo\": median %.3f s\n",
              Median(translating));
  t.s().Send(KeyBytes("<Esc>"));
  t.s().WaitExit();
  fs::remove_all(home);
  return 0;
}
