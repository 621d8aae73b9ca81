// The translator, the real morventa-light, in a pseudo-terminal as a user
// meets it: spoken menus, the working folder, the three jobs against a
// stand-in of the translation service on 127.0.0.1, and what happens when
// that service misbehaves. The program is followed through its speech
// transcript: each step waits for what the user would hear before typing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/doubles/translation_service.h"
#include "tests/doubles/virtual_desktop.h"
#include "tests/support/plain_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"
#include "tests/support/translator_session.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

// The first start, with neither configuration nor working folder: the
// folder is made and the program says what it is, where the folder is and
// how to leave, then goes on to its menus; the next start just begins.
TEST(TranslatorTest, TheFirstStartMakesTheWorkingFolderAndIntroducesItself) {
  const std::vector<std::string> introduction = {
      "Morventa - Versão 1",
      "Bem-vindo ao Morventa, um tradutor que fala.",
      "Ele traduz frases, arquivos de texto e a área de transferência.",
      "",  // the folder, below
      "Nela ficam os arquivos traduzidos.",
      "Para sair, tecle escape em qualquer menu.",
      "Escolha as opções de tradução ou tecle escape para sair.",
  };
  Translator t(false);
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:")) << t.Dump();
  EXPECT_TRUE(fs::is_directory(t.home() + "/morventa-light"));
  std::vector<std::string> expected = introduction;
  expected[3] = "A sua pasta de trabalho foi criada em " + t.home() + "/morventa-light";
  std::vector<std::string> said = Spoken(t.transcript());
  said.resize(expected.size());
  EXPECT_EQ(said, expected);
  ASSERT_TRUE(t.s().WaitForText(expected[3])) << t.Dump();
  ASSERT_TRUE(t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

// A low-vision user reads the menu on the screen: every item whole.
TEST(TranslatorTest, TheJobMenuShowsEveryItemWhole) {
  Translator t;
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") &&
              t.Type("<Enter>", "Selecione idioma de destino:") && t.Type("<Enter>", "De ") &&
              t.Said("Escolha uma opção:"))
      << t.Dump();
  // Below the languages chosen and the question.
  ASSERT_TRUE(t.s().WaitUntil([](const VtScreen& v) { return v.Row(5) == "Traduzir da área de transferência"; }))
      << t.Dump();
  EXPECT_EQ(t.s().screen().Row(1), "De Alemão para Alemão.") << t.Dump();
  EXPECT_EQ(t.s().screen().Row(2), "Escolha uma opção:") << t.Dump();
  EXPECT_EQ(t.s().screen().Row(3), "Traduzir frases") << t.Dump();
  EXPECT_EQ(t.s().screen().Row(4), "Traduzir arquivo") << t.Dump();
  ASSERT_TRUE(t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

TEST(TranslatorTest, AFolderThatCannotBeMadeIsReportedAndTheProgramEndsAtEnter) {
  // A file where the folder should be: not even root can make it.
  Translator t(false, {}, "", {}, {"/bin/sh", "-c", "touch morventa-light && exec " MORVENTA_LIGHT_BINARY});
  ASSERT_TRUE(t.Said("Tecle enter para fechar.")) << t.Dump();
  // The screen is drawn when the program waits for Enter.
  ASSERT_TRUE(t.s().WaitUntil([](const VtScreen& v) { return v.cursor_visible() && v.Row(6) != ""; })) << t.Dump();
  const VtScreen& v = t.s().screen();
  EXPECT_EQ(v.Row(1), "erro.");
  EXPECT_EQ(v.Row(2), "É necessário definir um diretório de trabalho.");
  EXPECT_EQ(v.Row(3), "O diretório padrão ~/morventa-light não foi encontrado nem pôde ser criado.");
  EXPECT_EQ(v.Row(4), "");
  EXPECT_EQ(v.Row(5), "Verifique a instalação do programa.");
  EXPECT_EQ(v.Row(6), "Tecle enter para fechar.");
  EXPECT_EQ(v.title(), "morventa-light");
  t.s().Send(KeyBytes("<Enter>"));
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  // A silent end: no "Fim do script".
  EXPECT_EQ(Spoken(t.transcript()).back(), "Tecle enter para fechar.");
}

TEST(TranslatorTest, ParametersNameTheWorkingFolderWhenTheDefaultIsMissing) {
  // Two parameters joined by one blank: a path with a blank, given unquoted.
  const std::string place = MakeTempDir();
  fs::create_directories(place + "/meus arquivos");
  {
    Translator t(false, {place + "/meus", "arquivos"});
    ASSERT_TRUE(t.Said("Morventa - Versão 1")) << t.Dump();
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:")) << t.Dump();
    // The file job makes its folders in the working folder.
    ASSERT_TRUE(t.Type("<Enter>", "Selecione idioma de destino:") && t.Type("<Enter>", "Escolha uma opção:") &&
                t.Type("<Down><Enter>", "Informe o arquivo que deseja traduzir"))
        << t.Dump();
    WriteFile(t.home() + "/vazio.txt", "");
    ASSERT_TRUE(t.Type("vazio.txt<Enter>", "Resultado salvo em ")) << t.Dump();
    ASSERT_TRUE(t.Said("Escolha as opções de tradução")) << t.Dump();
    EXPECT_TRUE(fs::is_regular_file(place + "/meus arquivos/arquivos traduzidos/vazio_de.txt"));
    EXPECT_TRUE(fs::is_directory(place + "/meus arquivos/temp"));
    EXPECT_FALSE(fs::exists(place + "/meus arquivos/temp/tdl.temp"));
  }
  {
    // A folder that does not exist: the error report names it.
    Translator t(false, {place + "/outros", "arquivos"});
    ASSERT_TRUE(t.s().WaitForText("Erro no processamento do diretório " + place + "/outros arquivos"))
        << t.Dump();
    t.s().Send(KeyBytes("<Enter>"));
    EXPECT_EQ(t.s().WaitExit(), 1) << t.Dump();
  }
  fs::remove_all(place);
}

// Escape in any of the three menus ends the program with "Desistiu" and no
// end message; another key shows the menu again where it was; Enter with
// nothing highlighted chooses nothing.
TEST(TranslatorTest, MenusChooseWithEnterGiveUpWithEscapeAndRepeatOnOtherKeys) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // keys, then what is said
  };
  const Case cases[] = {
      {"escape in the source menu", {{"", "Selecione o idioma de origem:"}, {"<Esc>", "Desistiu"}}},
      {"escape in the target menu",
       {{"", "Selecione o idioma de origem:"}, {"<Enter>", "Selecione idioma de destino:"}, {"<Esc>", "Desistiu"}}},
      {"escape in the job menu",
       {{"", "Selecione o idioma de origem:"},
        {"<Enter>", "Selecione idioma de destino:"},
        {"<Enter>", "De Alemão para Alemão."},
        {"", "Escolha uma opção:"},
        {"<Esc>", "Desistiu"}}},
      {"other keys and Enter outside the lists",
       {{"", "Selecione o idioma de origem:"},
        // A letter: the menu again, on the item where it was.
        {"<Down><Down><Down>x", "Inglês"},
        {"", "Inglês"},
        // Above the first item (a beep), Enter: nothing chosen, the menu again.
        {"<Up><Up><Up><Up>", "bipe"},
        {"<Enter>", "Alemão"},
        {"<Down><Down><Down><Enter>", "Selecione idioma de destino:"},
        // Below the last item, Enter: the menu again on the last item.
        {"<End>", "Português"},
        {"<Down>", "bipe"},
        {"<Enter>", "Português"},
        {"<Tab><Enter>", "De Inglês para Português."},
        {"", "Escolha uma opção:"},
        {"<F1>", "Traduzir frases"},
        {"<Down><Down><Down>", "bipe"},
        {"<Enter>", "Traduzir da área de transferência"},
        {"<Esc>", "Desistiu"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Translator t;
    for (const auto& [keys, spoken] : c.steps) {
      const bool heard = spoken == "bipe" ? t.TypeToBeep(keys) : t.Type(keys, spoken);
      ASSERT_TRUE(heard) << keys << " -> " << spoken << "\n" << t.Dump();
    }
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
    EXPECT_EQ(Spoken(t.transcript()).back(), "Desistiu");
  }
}

// An empty phrase and an empty file name go back to the menus; a file that
// is not there is asked for again.
TEST(TranslatorTest, EmptyAnswersGoBackToTheMenus) {
  Translator t;
  ASSERT_TRUE(t.Choose(1, 1, 1)) << t.Dump();
  ASSERT_TRUE(t.Said("Digite o texto a traduzir:")) << t.Dump();
  ASSERT_TRUE(t.Type("<Enter>", "Escolha as opções de tradução ou tecle escape para sair.")) << t.Dump();
  ASSERT_TRUE(t.KeepTheLanguages() &&
              t.Type("<Down><Enter>", "Informe o arquivo que deseja traduzir"))
      << t.Dump();
  ASSERT_TRUE(t.Type("nada.txt<Enter>", "Arquivo não encontrado.")) << t.Dump();
  ASSERT_TRUE(t.Said("Verifique o caminho digitado e tente novamente.")) << t.Dump();
  ASSERT_TRUE(t.Said("Informe o arquivo que deseja traduzir")) << t.Dump();
  ASSERT_TRUE(t.Type("<Enter>", "Desistiu.")) << t.Dump();
  ASSERT_TRUE(t.Said("Escolha as opções de tradução ou tecle escape para sair.")) << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

const std::vector<std::string> kRequestHead = {"Host: translate.google.com", "User-Agent: pelugo",
                                               "Connection: Keep-Alive", "Accept: */*",
                                               "Accept-Encoding: identity"};

TEST(TranslatorTest, TranslatesTypedPhrasesOneAfterAnother) {
  Service svc;
  Translator t(true, {}, svc.service.Ini(), svc.env());
  ASSERT_TRUE(t.Choose(4, 6, 1)) << t.Dump();
  struct Case {
    const char* keys;
    const char* heard;  // and shown
  };
  const Case cases[] = {
      {"good morning", "bom dia"},
      // Quotes, apostrophes and the signs HTML writes as entities.
      {"say \"hi\", it's <lt>b> & co", "SAY \"HI\", IT'S <B> & CO"},
      // Accents go out as UTF-8 and come back.
      {"ação é boa", "AçãO é BOA"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(t.Said("Digite o texto a traduzir:")) << t.Dump();
    ASSERT_TRUE(t.Type(std::string(c.keys) + "<Enter>", "Editore a resposta")) << t.Dump();
    ASSERT_TRUE(t.Said(std::string(c.heard) + "\n")) << c.heard << "\n" << t.Dump();
    EXPECT_TRUE(t.s().WaitForText(c.heard)) << t.Dump();
    // The translation waits in the line editor for review.
    t.s().Send(KeyBytes("<End> ok<Enter>"));
  }
  ASSERT_TRUE(t.Said("Digite o texto a traduzir:")) << t.Dump();
  ASSERT_TRUE(t.Type("<Enter>", "Escolha as opções de tradução")) << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();

  const auto requests = svc.service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/m?sl=en&tl=pt&q=good%20morning");
  EXPECT_EQ(requests[0].head, kRequestHead);
  EXPECT_EQ(requests[1].q, "say%20%22hi%22%2C%20it%27s%20%3Cb%3E%20%26%20co");
  EXPECT_EQ(requests[2].text, "ação é boa");
  EXPECT_NE(t.transcript().find("fala: De Inglês para Português.\n"), std::string::npos);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One request holds the whole small file: the separator before each line
// says how that line ends, and long lines arrive cut. Every line break sent
// comes back a line of the output; a line that does not end a sentence stays
// joined to the one before.
TEST(TranslatorTest, TranslatesAFileIntoTheFolderOfTranslations) {
  Service svc;
  Translator t(true, {}, svc.service.Ini(), svc.env());
  const std::string palavras = Repeat("palavra ", 56) + "ok";  // 450 characters
  const std::string xs = std::string(250, 'x');                // no place to cut
  WriteFile(t.home() + "/textos/carta.txt", "Primeira frase.\r\ncontinua aqui\r\n\r\nNova (parte)\r\n" + palavras +
                                                "\r\n" + xs + "\r\nfim?\r\n");
  WriteFile(t.home() + "/notas.TXT", "bom dia\n");
  ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
  ASSERT_TRUE(t.Type("textos/carta.txt<Enter>", "Aguarde um momento.")) << t.Dump();
  for (const char* line : {"Aperte enter para saber o andamento da tradução.",
                           "Espaço para ligar ou desligar o indicador de progresso.", "Escape para abandonar.",
                           "Iniciando a tradução", "Resultado salvo em ~/morventa-light/arquivos traduzidos/carta_en.txt",
                           "Escolha as opções de tradução"}) {
    ASSERT_TRUE(t.Said(line)) << line << "\n" << t.Dump();
  }
  // The next file, with the same choices: the menus open on them.
  ASSERT_TRUE(t.KeepTheLanguages() && t.Type("<Enter>", "Informe o arquivo")) << t.Dump();
  ASSERT_TRUE(t.Type("notas.TXT<Enter>", "Resultado salvo em ~/morventa-light/arquivos traduzidos/notas_en.txt"))
      << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();

  const auto requests = svc.service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].sl, "pt");
  EXPECT_EQ(requests[0].tl, "en");
  EXPECT_EQ(requests[0].q.substr(0, 62), "%0DPrimeira%20frase.%20continua%20aqui%0D%0DNova%20%28parte%29");
  const std::string cut = Repeat("palavra ", 25);  // 200 characters, ending in the blank
  EXPECT_EQ(requests[0].text, "\rPrimeira frase. continua aqui\r\rNova (parte) " + cut + " " + cut + " " +
                                  Repeat("palavra ", 6) + "ok " + std::string(200, 'x') + " " +
                                  std::string(50, 'x') + "\rfim?");
  const std::string out = t.home() + "/morventa-light/arquivos traduzidos/";
  EXPECT_EQ(ReadFile(out + "carta_en.txt"), "PRIMEIRA FRASE. CONTINUA AQUI\r\n\r\nNOVA (PARTE) " + Upper(cut) + " " +
                                                Upper(cut) + " " + Upper(Repeat("palavra ", 6)) + "OK " +
                                                std::string(200, 'X') + " " + std::string(50, 'X') + "\r\nFIM?\r\n");
  EXPECT_EQ(ReadFile(out + "notas_en.txt"), " BOM DIA\r\n");
  EXPECT_FALSE(fs::exists(t.home() + "/morventa-light/temp/tdl.temp"));
}

// 410 lines of 100 characters: 66 fill a request (66 x 103 = 6798), the
// 67th does not fit and goes alone; six such pairs, then the last 8 lines.
// Keys during the job, answered at once even while a request waits for the
// service: Enter tells the progress, Space switches the spoken progress off
// and on, Escape asks whether to stop ("x" asks again, "n" goes on; on the
// next run "s" stops at once: the request is given up and the output goes).
TEST(TranslatorTest, BatchesAFileAndAnswersKeysOnTheWay) {
  Service svc;
  Translator t(true, {}, svc.service.Ini(), svc.env());
  std::string text;
  for (int i = 1; i <= 410; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "L%03d", i);
    text += number + std::string(96, 'x') + "\n";
  }
  WriteFile(t.home() + "/longo.txt", text);
  svc.service.AnswerOnly(0);
  ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
  ASSERT_TRUE(t.Type("longo.txt<Enter>", "Iniciando a tradução")) << t.Dump();

  // Each key is typed while a request waits for its answer.
  ASSERT_TRUE(svc.service.WaitForRequests(1));
  ASSERT_TRUE(t.Type("<Enter>", "Tradução de arquivo em andamento") && t.Said("16%")) << t.Dump();
  svc.service.AnswerOnly(2);
  ASSERT_TRUE(t.Said("16%")) << t.Dump();
  ASSERT_TRUE(svc.service.WaitForRequests(3));
  ASSERT_TRUE(t.Type(" ", "Indicador de progresso desativado")) << t.Dump();
  svc.service.AnswerOnly(6);  // the second and third pairs pass unannounced
  ASSERT_TRUE(svc.service.WaitForRequests(7));
  ASSERT_TRUE(t.Type("<Esc>", "Deseja parar a tradução?")) << t.Dump();
  ASSERT_TRUE(t.Type("x", "Deseja parar a tradução?")) << t.Dump();
  t.s().Send("n");
  svc.service.AnswerOnly(8);
  ASSERT_TRUE(svc.service.WaitForRequests(9));
  ASSERT_TRUE(t.Type(" ", "Indicador de progresso ativado")) << t.Dump();
  svc.service.AnswerAll();
  ASSERT_TRUE(t.Said("81%") && t.Said("98%")) << t.Dump();
  ASSERT_TRUE(t.Said("Resultado salvo em ~/morventa-light/arquivos traduzidos/longo_en.txt")) << t.Dump();
  for (const char* unsaid : {"fala: 32%", "fala: 49%", "fala: 65%"})
    EXPECT_EQ(t.transcript().find(unsaid), std::string::npos) << unsaid;

  const auto requests = svc.service.requests();
  ASSERT_EQ(requests.size(), 13u);
  std::string expected;
  for (size_t i = 0; i < requests.size(); ++i) {
    const size_t size = i == 12 ? 8 * 103 : i % 2 == 0 ? 66 * 103 : 100;
    EXPECT_EQ(requests[i].q.size(), size) << "request " << i + 1;
    EXPECT_LE(requests[i].q.size(), 6815u);
    expected += TranslationService::Translate("pt", "en", requests[i].text) + "\r\n";
  }
  EXPECT_EQ(requests[0].q.substr(0, 8), "%20L001x");
  EXPECT_EQ(requests[1].q.substr(0, 5), "L067x") << "the line that did not fit goes alone";
  EXPECT_EQ(requests[2].q.substr(0, 8), "%20L068x");
  EXPECT_EQ(requests[12].q.substr(0, 8), "%20L403x");
  // Every batch, in order.
  const std::string output = t.home() + "/morventa-light/arquivos traduzidos/longo_en.txt";
  EXPECT_EQ(ReadFile(output), expected);

  // Again, stopped with "s": the output goes, and so does the temporary file.
  svc.service.AnswerOnly(14);
  ASSERT_TRUE(t.KeepTheLanguages() && t.Type("<Enter>", "Informe o arquivo")) << t.Dump();
  t.s().Send(KeyBytes("longo.txt<Enter>"));
  ASSERT_TRUE(svc.service.WaitForRequests(14));
  ASSERT_TRUE(t.Type("<Esc>", "Deseja parar a tradução?")) << t.Dump();
  ASSERT_TRUE(t.Type("S", "Tradução de arquivo interrompida.")) << t.Dump();
  ASSERT_TRUE(t.Said("Escolha as opções de tradução")) << t.Dump();
  const auto spoken = Spoken(t.transcript());
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "Tradução de arquivo interrompida."), 1) << "said once";
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(t.home() + "/morventa-light/temp/tdl.temp"));
  svc.service.AnswerAll();
  EXPECT_EQ(svc.service.requests().size(), 14u) << "nothing sent after the stop";
}

// Two lines from another program on the X clipboard: the line break goes as
// the text %0D and comes back a line break, on the clipboard.
TEST(TranslatorTest, TranslatesTheClipboardIntoTheClipboard) {
  VirtualDesktop x;
  if (!x.available()) GTEST_SKIP() << "Xvfb could not start";
  if (system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
  ASSERT_TRUE(PutXClipboard(x.display_name(), "Bom dia.\nComo vai?"));

  Service svc;
  auto env = svc.env();
  env["DISPLAY"] = x.display_name();
  Translator t(true, {}, svc.service.Ini(), env);
  ASSERT_TRUE(t.Choose(6, 4, 3)) << t.Dump();
  ASSERT_TRUE(t.Said("Resultado copiado para  aárea de transferência")) << t.Dump();
  EXPECT_EQ(ReadXClipboard(x.display_name()), "BOM DIA.\nCOMO VAI?");
  const auto requests = svc.service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].q, "Bom%20dia.%250DComo%20vai%3F");
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
}

// An answer without the translation (an error page, a connection closed or
// silent) ends the reading: the user is told, and the program goes back to
// the menus; the file job stops and keeps what it had written.
TEST(TranslatorTest, AnAnswerWithoutTranslationIsReportedAndNothingIsLost) {
  using Fault = TranslationService::Fault;
  struct Case {
    const char* name;
    Fault fault;
    int job;
  };
  const Case cases[] = {
      {"error page, typed phrase", Fault::kErrorPage, 1},
      {"closed, typed phrase", Fault::kClose, 1},
      {"silent, typed phrase", Fault::kSilent, 1},
      {"error page, clipboard", Fault::kErrorPage, 3},
      {"closed, file", Fault::kClose, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Service svc;
    Translator t(true, {}, svc.service.Ini(), svc.env());
    std::string text;
    for (int i = 0; i < 70; ++i) text += std::string(100, 'a') + "\n";
    WriteFile(t.home() + "/texto.txt", text);
    if (c.job == 2) {
      // The first pair of requests is answered; the next fails.
      svc.service.AnswerOnly(2);
    } else {
      svc.service.SetFault(c.fault);
    }
    if (c.job == 3) {
      // Something on the clipboard (the program's own in a terminal): copied
      // in the line editor, which Escape then leaves.
      ASSERT_TRUE(t.Choose(6, 4, 1) && t.Said("Digite o texto a traduzir:")) << t.Dump();
      ASSERT_TRUE(t.Type("bom dia" + Repeat("<S-Left>", 7) + "<C-c><Esc>", "Escolha as opções de tradução")) << t.Dump();
      ASSERT_TRUE(t.KeepTheLanguages()) << t.Dump();
      t.s().Send(KeyBytes("<Down><Down><Enter>"));
    } else {
      ASSERT_TRUE(t.Choose(6, 4, c.job)) << t.Dump();
    }
    if (c.job == 1) t.s().Send(KeyBytes("bom dia<Enter>"));
    if (c.job == 2) {
      t.s().Send(KeyBytes("texto.txt<Enter>"));
      ASSERT_TRUE(svc.service.WaitForRequests(3));
      svc.service.SetFault(c.fault);
      svc.service.AnswerAll();
    }
    ASSERT_TRUE(t.Said("O serviço de tradução não devolveu nenhuma tradução.", 60000)) << t.Dump();
    if (c.job == 2) {
      ASSERT_TRUE(t.Said("Tradução de arquivo interrompida.")) << t.Dump();
      ASSERT_TRUE(t.Said("O que foi traduzido até aqui está em ~/morventa-light/arquivos traduzidos/texto_en.txt"))
          << t.Dump();
      const auto requests = svc.service.requests();
      EXPECT_EQ(ReadFile(t.home() + "/morventa-light/arquivos traduzidos/texto_en.txt"),
                TranslationService::Translate("pt", "en", requests[0].text) + "\r\n" +
                    TranslationService::Translate("pt", "en", requests[1].text) + "\r\n");
    }
    ASSERT_TRUE(t.Said("Escolha as opções de tradução")) << t.Dump();
    EXPECT_FALSE(fs::exists(t.home() + "/morventa-light/temp/tdl.temp"));
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
    EXPECT_EQ(Spoken(t.transcript()).back(), "Desistiu");
  }
}

// Escape while the service keeps the answer back, in silence or in the
// middle of a line of its page, gives the request up at once and goes back
// to the menus, as Escape does while the program waits to reconnect.
TEST(TranslatorTest, EscapeWhileTheServiceIsSilentGivesTheRequestUp) {
  using Fault = TranslationService::Fault;
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {{"silent", Fault::kSilent}, {"stopped in the middle of a line", Fault::kHalfLine}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Service svc;
    svc.service.SetFault(c.fault);
    Translator t(true, {}, svc.service.Ini(), svc.env());
    ASSERT_TRUE(t.Choose(6, 4, 1) && t.Said("Digite o texto a traduzir:")) << t.Dump();
    t.s().Send(KeyBytes("bom dia<Enter>"));
    ASSERT_TRUE(svc.service.WaitForRequests(1));
    // A deadline far below the 30 seconds the program waits for an answer.
    ASSERT_TRUE(t.Type("<Esc>", "Tradução cancelada.", 1000)) << t.Dump();
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:", 1000)) << t.Dump();
    // The menus work: the program did not end.
    ASSERT_TRUE(t.Type("<Enter>", "Selecione idioma de destino:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
    EXPECT_EQ(t.transcript().find("não devolveu nenhuma tradução"), std::string::npos);
    EXPECT_EQ(svc.service.requests().size(), 1u);
  }
}

// A letter whose lines end sentences keeps its lines and its paragraph,
// however the service writes the line breaks back.
TEST(TranslatorTest, ATranslatedFileKeepsTheLinesOfItsSource) {
  using Breaks = TranslationService::Breaks;
  struct Case {
    const char* name;
    Breaks breaks;
  };
  const Case cases[] = {
      {"CR, as sent", Breaks::kAsSent},        {"LF: over several lines of the page", Breaks::kLf},
      {"CR LF: the same", Breaks::kCrLf},      {"<br>", Breaks::kBr},
      {"the marker %0D", Breaks::kMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Service svc;
    svc.service.SetBreaks(c.breaks);
    Translator t(true, {}, svc.service.Ini(), svc.env());
    WriteFile(t.home() + "/carta.txt", "Bom dia.\nTudo bem?\n\nAte logo.\nUm abraco.\n");
    ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
    ASSERT_TRUE(t.Type("carta.txt<Enter>", "Resultado salvo em ~/morventa-light/arquivos traduzidos/carta_en.txt"))
        << t.Dump();
    ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
    EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
    ASSERT_EQ(svc.service.requests().size(), 1u);
    EXPECT_EQ(svc.service.requests()[0].text, "\rBom dia.\rTudo bem?\r\rAte logo.\rUm abraco.");
    EXPECT_EQ(ReadFile(t.home() + "/morventa-light/arquivos traduzidos/carta_en.txt"),
              "BOM DIA.\r\nTUDO BEM?\r\n\r\nATE LOGO.\r\nUM ABRACO.\r\n");
  }
}

// Nothing to translate on the clipboard (always so in a terminal without a
// desktop): nothing is sent, and the user hears why.
TEST(TranslatorTest, AnEmptyClipboardIsNotSent) {
  Service svc;
  Translator t(true, {}, svc.service.Ini(), svc.env());
  ASSERT_TRUE(t.Choose(6, 4, 3)) << t.Dump();
  ASSERT_TRUE(t.Said("A área de transferência está vazia.")) << t.Dump();
  ASSERT_TRUE(t.Said("Escolha as opções de tradução")) << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  EXPECT_EQ(t.transcript().find("Resultado copiado"), std::string::npos);
  EXPECT_TRUE(svc.service.requests().empty());
}

// A file name is the name typed: brackets in it are no pattern.
TEST(TranslatorTest, TranslatesAFileWhoseNameHoldsBrackets) {
  Service svc;
  Translator t(true, {}, svc.service.Ini(), svc.env());
  WriteFile(t.home() + "/carta [1].txt", "Bom dia.\n");
  WriteFile(t.home() + "/carta 1.txt", "Outra.\n");
  ASSERT_TRUE(t.Choose(6, 4, 2)) << t.Dump();
  ASSERT_TRUE(t.Type("carta [1].txt<Enter>", "Resultado salvo em ~/morventa-light/arquivos traduzidos/carta [1]_en.txt"))
      << t.Dump();
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFile(t.home() + "/morventa-light/arquivos traduzidos/carta [1]_en.txt"), "BOM DIA.\r\n");
}

// scripts/run demo, as a newcomer runs it (the build is there already): the
// stand-in of the service on this machine, the translator against it, and
// the stand-in gone with the translator.
TEST(TranslatorTest, TheDemoTranslatesWithoutTheInternet) {
  // The demo builds its two programs in this build tree: nothing to do.
  Translator t(false, {}, "", {{"MORVENTA_BUILD_DIR", BUILD_DIR}}, {SOURCE_DIR "/scripts/run", "demo"});
  WriteFile(t.home() + "/carta.txt", "Bom dia.\nAte logo.\n");
  const std::string announce = "Serviço de tradução de demonstração em 127.0.0.1:";
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:", 120000)) << t.Dump();
  const size_t at = t.s().output().find(announce);
  ASSERT_NE(at, std::string::npos) << t.s().output();
  const int port = std::stoi(t.s().output().substr(at + announce.size()));
  ASSERT_TRUE(t.Type(Translator::Downs(6) + "<Enter>", "Selecione idioma de destino:") &&
              t.Type(Translator::Downs(4) + "<Enter>", "De Português para Inglês.") &&
              t.Said("Escolha uma opção:") && t.Type("<Enter>", "Digite o texto a traduzir:"))
      << t.Dump();
  ASSERT_TRUE(t.Type("bom dia<Enter>", "[en] good morning")) << t.Dump();
  ASSERT_TRUE(t.Type("<Enter>", "Digite o texto a traduzir:") && t.Type("<Enter>", "Selecione o idioma de origem:"))
      << t.Dump();
  ASSERT_TRUE(t.Type("<Enter>", "Selecione idioma de destino:") && t.Type("<Enter>", "Escolha uma opção:") &&
              t.Type("<Down><Enter>", "Informe o arquivo"))
      << t.Dump();
  ASSERT_TRUE(t.Type("carta.txt<Enter>", "Resultado salvo em ~/morventa-light/arquivos traduzidos/carta_en.txt"))
      << t.Dump();
  EXPECT_EQ(ReadFile(t.home() + "/morventa-light/arquivos traduzidos/carta_en.txt"),
            "[en] Bom dia.\r\n[en] Ate logo.\r\n");
  ASSERT_TRUE(t.Said("Selecione o idioma de origem:") && t.Type("<Esc>", "Desistiu")) << t.Dump();
  EXPECT_EQ(t.s().WaitExit(), 0) << t.Dump();
  // The stand-in went with the translator: its port is closed.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "the stand-in still listens on " << port;
  close(fd);
}

// No connection: a beep and another try every ten seconds, until the user
// gives up with Escape (back to the menus) or the service answers.
TEST(TranslatorTest, RetriesARefusedConnectionUntilItWorksOrTheUserGivesUp) {
  Service svc;
  Translator t(true, {}, TranslationService::RefusingIni(), svc.env());
  const std::string refused = "Não foi possível conectar ao serviço de tradução.";
  ASSERT_TRUE(t.Choose(4, 6, 1)) << t.Dump();
  ASSERT_TRUE(t.Type("good morning<Enter>", refused)) << t.Dump();
  ASSERT_TRUE(t.Type("<Esc>", "Tradução cancelada.")) << t.Dump();
  ASSERT_TRUE(t.Said("Escolha as opções de tradução")) << t.Dump();

  ASSERT_TRUE(t.KeepTheLanguages() && t.Type("<Enter>", "Digite o texto a traduzir:")) << t.Dump();
  ASSERT_TRUE(t.Type("good morning<Enter>", refused)) << t.Dump();
  // The service comes back: the next try, read afresh from the configuration, reaches it.
  WriteFile(t.home() + "/config/Orbela/Orbela.ini", svc.service.Ini());
  ASSERT_TRUE(t.Said("bom dia", 60000)) << t.Dump();
  EXPECT_EQ(svc.service.requests().size(), 1u);
  t.s().Send(KeyBytes("<Enter><Esc>"));
}

// The three jobs and every menu through the plain console alone, as a person
// whose own screen reader reads the program's standard output: the whole of
// it is compared with tradutor_simples.out beside this file, a conversation
// line by line. Each answer waits for its question; a job that works with
// the service takes the keys typed meanwhile as its own.
TEST(TranslatorTest, ThePlainConsoleReadsAsAConversation) {
  Service svc;
  const std::string home = MakeTempDir();
  fs::create_directories(home + "/morventa-light");
  WriteFile(home + "/config/Orbela/Orbela.ini", svc.service.Ini());
  WriteFile(home + "/carta.txt", "Bom dia.\r\nAté logo.\r\n");
  auto env = svc.env();
  for (const auto& [k, v] : std::map<std::string, std::string>{{"MORVENTA_CONSOLE", "plain"},
                                                                {"MORVENTA_AUDIO", "null"},
                                                                {"DISPLAY", ""},
                                                                {"WAYLAND_DISPLAY", ""},
                                                                {"HOME", home},
                                                                {"XDG_CONFIG_HOME", home + "/config"}}) {
    env[k] = v;
  }
  PlainSession s({MORVENTA_LIGHT_BINARY}, env, home);
  const auto step = [&](const std::string& question, const std::string& keys) {
    const bool asked = s.WaitForOutput(question);
    s.Send(KeyBytes(keys));
    return asked;
  };
  const std::string kLanguages = "1 Alemão  2 Espanhol  3 Francês  4 Inglês  5 Italiano  6 Português\n";
  // Phrases, from English to Portuguese; the translation is copied in its
  // field for the clipboard's job.
  ASSERT_TRUE(step("Selecione o idioma de origem:\n" + kLanguages + "Alemão\n", "<Down><Down><Down><Enter>"))
      << s.output();
  ASSERT_TRUE(step("Selecione idioma de destino:\n" + kLanguages + "Alemão\n",
                   "<Down><Down><Down><Down><Down><Enter>"))
      << s.output();
  ASSERT_TRUE(step("Traduzir frases\n", "<Enter>")) << s.output();
  ASSERT_TRUE(step("Digite o texto a traduzir:\n", "good morning<Enter>")) << s.output();
  ASSERT_TRUE(step("Editore a resposta\nbom dia\nbom dia", "<C-c><End>!<Enter>")) << s.output();
  ASSERT_TRUE(step("Digite o texto a traduzir:\n", "<Enter>")) << s.output();
  // A file; the menus open on the choices made before.
  ASSERT_TRUE(step("Selecione o idioma de origem:\n" + kLanguages + "Inglês\n", "<Enter>")) << s.output();
  ASSERT_TRUE(step("Selecione idioma de destino:\n" + kLanguages + "Português\n", "<Enter>")) << s.output();
  ASSERT_TRUE(step("Traduzir frases\n", "<Down><Enter>")) << s.output();
  ASSERT_TRUE(step("Informe o arquivo", "carta.txt<Enter>")) << s.output();
  // The clipboard.
  ASSERT_TRUE(step("Selecione o idioma de origem:\n" + kLanguages + "Inglês\n", "<Enter>")) << s.output();
  ASSERT_TRUE(step("Selecione idioma de destino:\n" + kLanguages + "Português\n", "<Enter>")) << s.output();
  ASSERT_TRUE(step("Traduzir arquivo\n", "<Down><Enter>")) << s.output();
  ASSERT_TRUE(step("Selecione o idioma de origem:\n" + kLanguages + "Inglês\n", "<Esc>")) << s.output();
  EXPECT_EQ(s.WaitExit(), 0) << s.output();
  const std::string golden = std::string(SOURCE_DIR) + "/tests/e2e/tradutor_simples.out";
  // MORVENTA_UPDATE_GOLDEN=1 rewrites it from this run; review the diff.
  if (const char* update = std::getenv("MORVENTA_UPDATE_GOLDEN"); update && *update == '1') {
    WriteFile(golden, s.output());
  }
  EXPECT_EQ(s.output(), ReadFile(golden));
  EXPECT_EQ(ReadFile(home + "/morventa-light/arquivos traduzidos/carta_pt.txt"), "BOM DIA.\r\nATé LOGO.\r\n");
  fs::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
