// The translator under Fenrir, Debian's console screen reader, in its
// terminal mode: Fenrir runs the program in a terminal of its own, reads the
// plain console's stream there and says what comes, while the console's own
// voice is off. Fenrir's generic speech driver is a small script here that
// writes each thing Fenrir says to a file, so the test hears what a blind
// user would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/translator_session.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFenrir = "/usr/bin/fenrir";
constexpr const char* kFenrirSettings = "/etc/fenrirscreenreader/settings/settings-pty.conf";

void WriteScript(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  chmod(path.c_str(), 0755);
}

TEST(ScreenReader, TheTranslatorUnderFenrir) {
  if (!fs::exists(kFenrir) || !fs::exists(kFenrirSettings)) GTEST_SKIP() << "Fenrir is not installed";
  Service svc;
  const std::string tools = MakeTempDir();
  const std::string said = tools + "/dito";
  WriteScript(tools + "/diz", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + said + "\n");
  // Fenrir starts the user's shell in its terminal: here, the translator,
  // and then a shell's wait for the next line, which keeps Fenrir reading.
  WriteScript(tools + "/shell", std::string("#!/bin/sh\n") + MORVENTA_LIGHT_BINARY +
                                    "\necho \"fim: $?\"\nread linha\n");
  fs::copy_file(kFenrirSettings, tools + "/fenrir.conf");
  const std::string options = "speech#genericSpeechCommand=" + tools +
                              "/diz fenrirText;sound#enabled=False;general#debugFile=" + tools + "/fenrir.log";
  auto env = svc.env();
  env["MORVENTA_CONSOLE"] = "plain";
  env["MORVENTA_VOICE"] = "off";
  env["SHELL"] = tools + "/shell";
  Translator t(true, {}, svc.service.Ini(), env, {kFenrir, "-e", "-s", tools + "/fenrir.conf", "-o", options});

  // Each wait is for a line of the program's that Fenrir says after
  // everything heard before: at the start of an utterance, or after the
  // comma with which Fenrir joins lines that came together (so that an
  // item inside the menu's numbered list is not taken for the item the
  // cursor reached).
  size_t heard = 0;
  const auto hears = [&](const std::string& text) {
    return t.s().WaitUntil([&](const VtScreen&) {
      const std::string all = fs::exists(said) ? ReadFile(said) : "";
      for (size_t at = all.find(text, heard); at != std::string::npos; at = all.find(text, at + 1)) {
        if (at == 0 || all[at - 1] == '\n' || (at >= 2 && all.compare(at - 2, 2, ", ") == 0)) {
          heard = at + text.size();
          return true;
        }
      }
      return false;
    });
  };
  const auto dump = [&] { return t.Dump() + "\nFenrir said:\n" + (fs::exists(said) ? ReadFile(said) : ""); };

  // Keys typed, then what Fenrir says of them.
  const std::pair<const char*, const char*> steps[] = {
      {"", "Selecione o idioma de origem:"},
      // The menus move at each arrow, Enter chooses: no key waits for a line.
      {"<Down><Down><Down>", "Inglês"},
      {"<Enter>", "Selecione idioma de destino:"},
      {"<End>", "Português"},
      {"<Enter>", "De Inglês para Português."},
      {"", "Escolha uma opção:"},
      {"<Enter>", "Digite o texto a traduzir:"},
      {"good morning<Enter>", "bom dia"},
      // The translation waits in the line editor; then an empty phrase goes
      // back to the menus.
      {"<Enter>", "Digite o texto a traduzir:"},
      {"<Enter>", "Selecione o idioma de origem:"},
      // Fenrir keeps Escape to stop its speech; Alt+: lets the next key through.
      {"<A-:>", "bypass"},
      {"<Esc>", "Desistiu"},
      {"", "fim: 0"},
  };
  for (const auto& [keys, spoken] : steps) {
    t.s().Send(KeyBytes(keys));
    ASSERT_TRUE(hears(spoken)) << keys << " -> " << spoken << "\n" << dump();
  }
  t.s().Send(KeyBytes("<Enter>"));
  EXPECT_EQ(t.s().WaitExit(), 0) << dump();
  ASSERT_EQ(svc.service.requests().size(), 1u);
  EXPECT_EQ(svc.service.requests()[0].target, "/m?sl=en&tl=pt&q=good%20morning");
  fs::remove_all(tools);
}

}  // namespace
}  // namespace morventa::testing
