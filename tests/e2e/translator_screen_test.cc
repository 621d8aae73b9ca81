// The translator's screen at every step, as a low-vision user reads it in
// a terminal: each row shows one whole text of the step (a message, a
// prompt, a menu item, what was typed), never the tail of an older one
// beside it; the prompt the program waits on and the menu's current item are
// on the screen; the introduction of the first start stays until the first
// menu. What the program says stays as it was: the walk's transcript is
// compared with tradutor_tela.fala beside this file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "console/console_window.h"
#include "console/menu.h"
#include "platform/window/window_front_end.h"
#include "system/config.h"
#include "tests/doubles/virtual_desktop.h"
#include "tests/support/run_program.h"
#include "tests/support/translator_session.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kColumns = 80;

const std::vector<std::string> kMenuItems = {
    "Alemão",          "Espanhol",         "Francês",
    "Inglês",          "Italiano",         "Português",
    "Traduzir frases", "Traduzir arquivo", "Traduzir da área de transferência",
};

// Whether a row shows one whole text, or one row's part of a text longer
// than a row (the console wraps it at the last column).
bool WholeText(const std::string& row, const std::string& text) {
  const std::string ansi_row = Utf8ToAnsi(row);
  std::string ansi = Utf8ToAnsi(text);
  while (!ansi.empty() && ansi.back() == ' ') ansi.pop_back();
  if (ansi_row == ansi) return true;
  for (size_t at = 0; at < ansi.size(); at += kColumns) {
    std::string part = ansi.substr(at, kColumns);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (ansi_row == part) return true;
  }
  return false;
}

class ScreenWalk {
 public:
  ScreenWalk(Translator& t, std::vector<std::string> typed) : t_(t), typed_(std::move(typed)) {}

  // Keys, then the wait until the program has said `spoken` and waits for
  // the next key: the screen as the user then reads it.
  bool Step(const std::string& keys, const std::string& spoken) {
    const size_t from = t_.s().output().size();
    if (!keys.empty()) t_.s().Send(KeyBytes(keys));
    return t_.Said(spoken) && t_.s().WaitUntil([&](const VtScreen& v) {
      return t_.s().output().find("\x1b[?25l", from) != std::string::npos && v.cursor_visible();
    });
  }

  // Every row that is not blank, checked against what the run said so far,
  // the menus' items and what the user typed.
  std::vector<std::string> MixedRows() const {
    std::vector<std::string> texts = Spoken(t_.transcript());
    texts.insert(texts.end(), kMenuItems.begin(), kMenuItems.end());
    texts.insert(texts.end(), typed_.begin(), typed_.end());
    std::vector<std::string> mixed;
    const VtScreen& v = t_.s().screen();
    for (int r = 1; r <= v.rows(); ++r) {
      const std::string row = v.Row(r);
      if (row.find_first_not_of(' ') == std::string::npos) continue;
      bool whole = false;
      for (const auto& text : texts) whole = whole || WholeText(row, text);
      if (!whole) mixed.push_back(std::to_string(r) + ": " + row);
    }
    return mixed;
  }

  bool Shows(const std::string& text) const {
    const VtScreen& v = t_.s().screen();
    for (int r = 1; r <= v.rows(); ++r) {
      if (v.Row(r) == text) return true;
    }
    return false;
  }

 private:
  Translator& t_;
  std::vector<std::string> typed_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The walk: the first start, both language menus, the job menu, a phrase
// translated, a file not found, and Escape to leave; at each step the
// prompt awaited, and the current item of a menu, are on the screen.
void Walk(int rows, bool compare_speech) {
  Service svc;
  const std::vector<std::string> typed = {"good morning", "nada.txt"};
  Translator t(false, {}, svc.service.Ini(), svc.env(), {MORVENTA_LIGHT_BINARY}, rows);
  ScreenWalk walk(t, typed);
  struct Step {
    const char* keys;
    const char* said;            // the last thing said before the key is awaited
    std::vector<std::string> shown;  // on the screen then
  };
  const std::vector<Step> steps = {
      {"", "Alemão",
       {"Bem-vindo ao Morventa, um tradutor que fala.", "Para sair, tecle escape em qualquer menu.",
        "Selecione o idioma de origem:", "Alemão"}},
      {"<Down><Down><Down><Enter>", "Alemão", {"Selecione idioma de destino:", "Alemão"}},
      {"<End>", "Português", {"Selecione idioma de destino:", "Português"}},
      {"<Enter>", "Traduzir frases", {"De Inglês para Português.", "Escolha uma opção:", "Traduzir frases"}},
      {"<Enter>", "Digite o texto a traduzir:", {"Digite o texto a traduzir:"}},
      {"good morning<Enter>", "bom dia", {"Editore a resposta", "bom dia"}},
      {"<Enter>", "Digite o texto a traduzir:", {"Digite o texto a traduzir:"}},
      {"<Enter>", "Inglês", {"Selecione o idioma de origem:", "Inglês"}},
      {"<Enter>", "Português", {"Selecione idioma de destino:", "Português"}},
      {"<Enter>", "Traduzir frases", {"Escolha uma opção:", "Traduzir frases"}},
      {"<Down>", "Traduzir arquivo", {"Escolha uma opção:", "Traduzir arquivo"}},
      {"<Enter>", "Informe o arquivo que deseja traduzir", {"Informe o arquivo que deseja traduzir"}},
      {"nada.txt<Enter>", "Informe o arquivo que deseja traduzir",
       {"Arquivo não encontrado.", "Verifique o caminho digitado e tente novamente.",
        "Informe o arquivo que deseja traduzir"}},
      {"<Enter>", "Inglês", {"Selecione o idioma de origem:", "Inglês"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.keys) + " -> " + step.said);
    ASSERT_TRUE(walk.Step(step.keys, step.said)) << t.Dump();
    EXPECT_EQ(Lines(walk.MixedRows()), "") << t.Dump();
    for (const auto& text : step.shown) EXPECT_TRUE(walk.Shows(text)) << text << "\n" << t.Dump();
  }
  t.s().Send(KeyBytes("<Esc>"));
  ASSERT_TRUE(t.Said("Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  EXPECT_EQ(Lines(walk.MixedRows()), "") << t.Dump();
  EXPECT_TRUE(walk.Shows("Desistiu")) << t.Dump();
  if (!compare_speech) return;
  // What was said, the user's home written as ~, and without the sounds of
  // the signs and digits of its name, which each run's home has its own.
  std::string said;
  bool in_folder = false;
  for (const auto& line : SplitLines(t.transcript())) {
    if (line.rfind("fala: ", 0) == 0) in_folder = line.rfind("fala: A sua pasta de trabalho foi criada em", 0) == 0;
    else if (in_folder) continue;
    said += line + "\n";
  }
  for (size_t at; (at = said.find(t.home())) != std::string::npos;) said.replace(at, t.home().size(), "~");
  const std::string golden = std::string(SOURCE_DIR) + "/tests/e2e/tradutor_tela.fala";
  // MORVENTA_UPDATE_GOLDEN=1 rewrites it from this run; review the diff.
  if (const char* update = std::getenv("MORVENTA_UPDATE_GOLDEN"); update && *update == '1') WriteFile(golden, said);
  EXPECT_EQ(said, ReadFile(golden));
}

TEST(TranslatorScreen, EveryStepShowsWholeTextsAndThePromptAwaited) { Walk(25, true); }

// A terminal a row short of the console: the same, and the view follows
// the prompt.
TEST(TranslatorScreen, TheSameInATerminalOfTwentyFourRows) { Walk(24, false); }

// The grid the job menu leaves, drawn cell by cell by a console of the
// test's own in a window of its own, from the configuration of `home`:
// the languages chosen, the question, the menu on its first item, and the
// magnifier strip with that item.
WindowImage JobMenuGrid(VirtualDesktop& x, const std::string& home) {
  ConfigLocations locations;
  locations.user_dir = home + "/config/Orbela";
  locations.system_dir = home + "/no-etc";
  locations.home_dir = home;
  const Config config(locations);
  // The window front end opens on the display the environment names.
  const char* display = std::getenv("DISPLAY");
  const std::string saved_display = display ? display : "";
  setenv("DISPLAY", x.display_name().c_str(), 1);
  ConsoleWindow grid(config, [] {
    std::string error;
    auto front_end = MakeWindowFrontEnd(&error);
    if (!front_end) ADD_FAILURE() << error;
    return front_end;
  });
  grid.EnsureConsole();
  if (display) setenv("DISPLAY", saved_display.c_str(), 1);
  else unsetenv("DISPLAY");
  const unsigned long own = x.WaitForWindowOf(getpid(), 20000);
  if (own == 0) return {};
  const uint8_t text = grid.TextAttribute();
  grid.PutText(Ansi("De Inglês para Português.\r\nEscolha uma opção:\r\n"));
  const char* const items[] = {"Traduzir frases", "Traduzir arquivo", "Traduzir da área de transferência"};
  for (int i = 0; i < 3; ++i) {
    std::string item = Ansi(items[i]);
    item.resize(33, ' ');
    grid.RestoreAttribute(text);
    if (i == 0) grid.SetTextColour(kMenuCurrentColour);
    grid.MoveCursor(1, 3 + i);
    grid.PutText(item);
  }
  grid.RestoreAttribute(text);
  grid.MoveCursor(1, 3);
  const LowVisionSettings low_vision = config.ReadLowVision();
  grid.MagnifierSet(low_vision.factor,
                    {low_vision.letter_colour, low_vision.background_colour, low_vision.cursor_colour});
  grid.MagnifierShow(Ansi(items[0]), 1);
  grid.KeyPending();
  return x.Capture(own);
}

// At the job menu, in the window, with the magnifier strip on: the window
// shows exactly the grid of that step, every pixel but those of the caret's
// cell (the program awaits a key there; the test's console does not).
TEST(TranslatorScreen, TheWindowAtTheJobMenuShowsExactlyTheGridOfTheStep) {
  VirtualDesktop x;
  if (!x.available()) GTEST_SKIP() << "Xvfb could not start";
  const std::string ini = "[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=8\nALTURALETRA=16\n"
                          "[BAIXAVISAO]\nAMPLIACAO=2\n";
  // Drawn first, its window gone before the program's opens: a window that
  // lies over another hides its pixels.
  const std::string reference_home = MakeTempDir();
  WriteFile(reference_home + "/config/Orbela/Orbela.ini", ini);
  const WindowImage drawn = JobMenuGrid(x, reference_home);
  fs::remove_all(reference_home);
  ASSERT_GT(drawn.width, 0);
  const int cell_w = drawn.width / 80;
  const int cell_h = drawn.height / 25;
  // The pixels of a capture that differ from those.
  const auto differing = [&](const WindowImage& shown) {
    if (shown.width != drawn.width || shown.height != drawn.height) return -1;
    int count = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int px = 0; px < shown.width; ++px) {
        const bool caret_cell = px < cell_w && y >= 2 * cell_h && y < 3 * cell_h;
        if (!caret_cell && shown.At(px, y) != drawn.At(px, y)) ++count;
      }
    }
    return count;
  };

  Translator t(true, {}, ini, {{"DISPLAY", x.display_name()}, {"MORVENTA_CONSOLE", "window"}});
  const unsigned long window = x.WaitForWindowOf(t.s().pid(), 20000);
  ASSERT_NE(window, 0u) << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:")) << t.Dump();
  x.Focus(window);
  const auto press = [&](int downs, const char* heard) {
    for (int i = 0; i < downs; ++i) x.PressKeys("Down");
    return t.Said(heard);
  };
  ASSERT_TRUE(press(3, "Inglês")) << t.Dump();
  x.PressKeys("Return");
  ASSERT_TRUE(t.Said("Selecione idioma de destino:") && press(5, "Português")) << t.Dump();
  x.PressKeys("Return");
  ASSERT_TRUE(t.Said("Escolha uma opção:") && t.Said("Traduzir frases")) << t.Dump();
  // The window shows the step once it has drawn all of it.
  const bool same = x.WaitUntilShown(window, [&](const WindowImage& i) { return differing(i) == 0; }, 20000);
  EXPECT_TRUE(same) << differing(x.Capture(window)) << " pixels differ\n" << t.Dump();
  x.PressKeys("Escape");
  EXPECT_TRUE(t.Said("Desistiu")) << t.Dump();
}

}  // namespace
}  // namespace morventa::testing
