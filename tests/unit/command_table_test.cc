// The vocabulary joined from every group of commands: each keyword of the
// language reaches its handler, and a keyword given twice is a mistake found
// at once rather than a command that silently shadows another.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string_view>

#include "app/command_table.h"
#include "interpreter/dispatch.h"

namespace morventa::testing {
namespace {

TEST(CommandTable, EveryKeywordOfTheLanguageHasItsHandler) {
  // Windows-1252, upper case, one row a keyword.
  constexpr std::string_view kKeywords[] = {
      "DEBUG", "SEJA", "TELA", "COR", "FUNDO", "ABRE", "FECHA", "INTERNET", "CONECTA",
      "ATIVASSL", "SERVE", "OBSERVA", "ESCREVE", "BIPA", "SOMA", "SUBTRAI", "MULTIPLICA",
      "DIVIDE", "CONCATENA", "COPIA", "SOLETRA", "LISTA", "FALAHORA", "TITULO", "T\xCDTULO",
      "DELETA", "SUBSTITUI", "FALA", "L\xCA", "LE", "CHECA", "REMOVE", "RENOMEIA", "REPLICA",
      "CMD", "ESPERA", "TRANSFERE", "DESVIA", "SE", "SENAO", "SEN\xC3O", "ENQUANTO", "REPETE",
      "FIM", "GRAVABYTES", "ESCREVEBYTE", "LEBYTE", "LIMPABYTES", "FECHABIN", "CRIABIN",
      "TAMARQ", "HTAMARQ", "DIR", "BUSCA", "EXISTE", "TERMINA", "CHAMA", "RETORNA", "RANDOMIZA", "IP",
      "MENU", "ANSIPARAUTF8", "UTF8PARAANSI", "HTTP", "CODBASE64", "REMOVEQUOTED", "ADQUOTED",
      "CODARQBASE64", "DECODARQBASE64", "DECODBASE64", "TRAZDAREDE",
  };
  const CommandTable& table = LanguageCommands();
  for (std::string_view keyword : kKeywords) EXPECT_NE(table.Find(keyword), nullptr) << keyword;
  // Spellings the same handler answers to.
  EXPECT_EQ(table.Find("TITULO"), table.Find("T\xCDTULO"));
  EXPECT_EQ(table.Find("LE"), table.Find("L\xCA"));
  EXPECT_EQ(table.Find("SENAO"), table.Find("SEN\xC3O"));
  for (std::string_view unknown : {"", "S", "SOMAR", "soma", "ESCREV"}) {
    EXPECT_EQ(table.Find(unknown), nullptr) << unknown;
  }
}

bool Handler(Runtime&, std::string_view) { return true; }

TEST(CommandTable, AKeywordInTwoGroupsIsRefused) {
  constexpr Command kOne[] = {{"SOMA", Handler}};
  constexpr Command kOther[] = {{"FALA", Handler}, {"SOMA", Handler}};
  EXPECT_THROW(CommandTable({std::span<const Command>(kOne), std::span<const Command>(kOther)}),
               std::logic_error);
  EXPECT_NO_THROW(CommandTable({std::span<const Command>(kOne)}));
}

}  // namespace
}  // namespace morventa::testing
