// Stored lines run many times: what the run loop keeps of a line's text must
// give, pass after pass, what reading the text again would give, with the
// variables changing under it, and nothing of it may outlive the text.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

void Store(TestRuntime& t, const std::vector<const char*>& script) {
  int n = 0;
  for (const char* line : script) StoreLine(t.rt(), Ansi(line), ++n);
}

struct LoopCase {
  const char* what;
  std::vector<const char*> script;  // UTF-8
  const char* written;              // UTF-8
  int outcome;
  int line;
};

void ExpectRuns(const LoopCase& c) {
  SCOPED_TRACE(c.what);
  TestRuntime t;
  Store(t, c.script);
  const RunOutcome result = RunScript(t.rt());
  EXPECT_EQ(t.TakeWritten(), Ansi(c.written));
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.line, c.line);
}

TEST(LineCache, LoopsRunPassAfterPassAsWritten) {
  const LoopCase cases[] = {
      {"SEJA of a bracket and SOMA of a $name, a thousand times",
       {"seja $soma 0", "repete i 1000", "  seja $dobro (i*2)", "  soma $soma $dobro", "fim repete",
        "escreve $soma \" \" i \" \" $dobro"},
       "1001000 1001 2000\r\n", 0, 7},
      {"single-line SE true on every other pass",
       {"seja $pares 0", "repete i 1000", "  seja r (i-i/2*2)", "  se r = 0 soma $pares 1",
        "  se r = 1 seja $ultimo_impar i", "fim repete", "escreve $pares \" \" $ultimo_impar"},
       "500 999\r\n", 0, 8},
      {"block SE and SENÃO taking turns",
       {"seja $a 0", "seja $b 0", "repete i 1000", "  se i > 600", "    soma $a 1", "  senão",
        "    soma $b 1", "  fim se", "fim repete", "escreve $a \" \" $b"},
       "400 600\r\n", 0, 11},
      {"DESVIA to a label and to a label held in a variable",
       {"seja n 0", "seja $alvo \"volta\"", "@volta", "soma n 1", "se n < 500 desvia @volta",
        "se n < 1000 desvia $alvo", "escreve n"},
       "1000\r\n", 0, 8},
      {"CHAMA and RETORNA a thousand times",
       {"seja $total 0", "repete i 1000", "  chama @soma", "fim repete", "escreve $total", "termina",
        "@soma", "soma $total i", "retorna"},
       "500500\r\n", 0, 6},
      {"ENQUANTO around a REPETE whose limit grows",
       {"seja $n 0", "seja k 0", "enquanto k < 100", "  soma k 1", "  repete j k", "    soma $n 1",
        "  fim repete", "fim enquanto", "escreve $n \" \" j"},
       "5050 101\r\n", 0, 10},
      {"list commands in loops",
       {"lista [L] cria", "repete i 1000", "  lista [L] adiciona i", "fim repete", "lista [L] tamanho t",
        "seja $soma 0", "seja k 0", "enquanto k < t", "  lista [L] item k v", "  soma $soma v",
        "  soma k 1", "fim enquanto", "lista [L] deleta \"500\"", "lista [L] tamanho t",
        "escreve $soma \" \" t", "se 999 em [L] escreve \"sim\"", "se não 500 em [L] escreve \"não\""},
       "500500 999\r\nsim\r\nnão\r\n", 0, 18},
      {"a computed line beside the stored ones",
       {"seja s 0", "repete i 1000", "  seja $linha \"soma s \"", "  concatena $linha i", "  cmd $linha",
        "fim repete", "escreve s"},
       "500500\r\n", 0, 8},
      {"the trace still shows every line of every pass",
       {"repete i 2", "  debug", "  soma s i", "  debug N", "fim repete"},
       "Debug ligado\r\nSOMA s i\r\nDEBUG N\r\nDebug desligado\r\n"
       "Debug ligado\r\nSOMA s i\r\nDEBUG N\r\nDebug desligado\r\n",
       0, 6},
      {"division by zero on the thousandth pass names its line",
       {"seja $d 1000", "repete i 2000", "  subtrai $d 1", "  seja q (10/$d)", "fim repete"},
       "Divisão por zero\r\n", 1, 4},
      {"a command under SE failing on the thousandth pass names the SE's line",
       {"seja n 0", "@volta", "soma n 1", "se n = 1000 subtrai $vazio 1", "desvia @volta"}, "", 1, 4},
      {"a limit that stops being a number fails on FIM REPETE, reported on REPETE's line",
       {"seja $lim 5000", "repete i $lim", "  se i = 1000 seja $lim \"x\"", "fim repete"}, "", 1, 2},
      {"a word that names no command, reached on the thousandth pass",
       {"seja n 0", "@volta", "soma n 1", "se n = 1000 xyz", "desvia @volta"},
       "Comando inválido: XYZ\r\n", 1, 4},
  };
  for (const auto& c : cases) ExpectRuns(c);
}

// SOMA and REPETE keep a counter as a number and write its digits when the
// text is read; every other command that changes the text, to digits of the
// same length too, must be seen by the next SOMA or REPETE.
TEST(LineCache, CountersFollowTheirTextWhateverChangesIt) {
  const LoopCase cases[] = {
      {"SEJA puts other digits of the same length under a counter",
       {"seja s 12", "repete i 3", "  soma s 1", "  seja s 31", "fim repete", "soma s 1", "escreve s"},
       "32\r\n", 0, 8},
      {"SUBSTITUI changes digits in place",
       {"seja s 1000", "soma s 5", "substitui s \"0\" \"9\"", "soma s 1", "escreve s"}, "1996\r\n", 0, 6},
      {"DELETA leaves fewer digits",
       {"seja s 12345", "soma s 1", "deleta s 1 2", "soma s 1", "escreve s"}, "347\r\n", 0, 6},
      {"CONCATENA puts a text before the number at the end",
       {"seja s 5", "soma s 1", "concatena s \"x7\"", "soma s 2", "escreve s"}, "6x9\r\n", 0, 6},
      {"CONCATENA adds digits",
       {"seja s 5", "soma s 1", "concatena s 3", "soma s 1", "escreve s"}, "64\r\n", 0, 6},
      {"leading zeros and a minus zero are read, then written plainly",
       {"seja a \"007\"", "soma a 1", "seja b \"-0\"", "soma b 2", "seja c \"-12\"", "soma c 9",
        "escreve a \" \" b \" \" c"},
       "8 2 -3\r\n", 0, 8},
      {"the largest number wraps to the smallest",
       {"seja s 2147483646", "soma s 1", "soma s 1", "soma s -1", "escreve s"}, "2147483647\r\n", 0, 6},
      {"REPETE goes on from the number its variable was given inside the loop",
       {"repete i 5", "  se i = 2 seja i 4", "  escreve i", "fim repete"}, "1\r\n4\r\n5\r\n", 0, 5},
      {"a counter that stops being a number fails on FIM REPETE, on REPETE's line",
       {"repete i 5", "  se i = 3 concatena i \"a\"", "fim repete"}, "", 1, 1},
      {"REPETE's counter one beyond 32 bits is written, and then refused",
       {"repete i 1", "  seja i 2147483647", "fim repete", "escreve i", "soma i 1"}, "2147483648\r\n", 1, 5},
      {"a counter of eleven digits is refused",
       {"seja s 99999999999", "soma s 1"}, "", 1, 2},
      {"the same number in two variables, each stepped on its own",
       {"seja a 5", "repete i 3", "  soma a 1", "  seja b a", "  soma b 10", "fim repete",
        "escreve a \" \" b"},
       "8 18\r\n", 0, 8},
  };
  for (const auto& c : cases) ExpectRuns(c);
}

// A counter stepped by SOMA or REPETE is kept as a number; conditions must
// still compare it as its text compares.
TEST(LineCache, ConditionsOnCountersCompareAsTheirTexts) {
  const LoopCase cases[] = {
      {"a negative counter compares as text: its minus sign before every digit",
       {"seja n 0", "soma n -7", "se n < -3 escreve \"menor\"", "se n > -3 escreve \"maior\"",
        "se n < 0 escreve \"negativo\""},
       "maior\r\nnegativo\r\n", 0, 6},
      {"constants with leading zeros against a counter",
       {"repete i 12", "  se i = 007 escreve i", "  se i >= \"0011\" escreve \"x\" i", "fim repete"},
       "7\r\nx11\r\nx12\r\n", 0, 5},
      {"two counters against each other, one counting down",
       {"seja a 0", "seja b 10", "repete i 20", "  soma a 1", "  soma b -1", "  se a = b escreve \"igual \" a",
        "  se a > b desvia @fim", "fim repete", "@fim", "escreve a \" \" b"},
       "igual 5\r\n6 4\r\n", 0, 11},
      {"== is the exact text, = the number",
       {"seja n 5", "soma n 2", "se n == \"7\" escreve \"texto igual\"", "se n == \"07\" escreve \"nunca\"",
        "se n = \"07\" escreve \"número igual\""},
       "texto igual\r\nnúmero igual\r\n", 0, 6},
      {"the text operators read a counter's digits",
       {"seja n 120", "soma n 3", "se n *=* \"12\" escreve \"contém\"", "se n =* \"1\" escreve \"começa\"",
        "se n *= \"3\" escreve \"termina\""},
       "contém\r\ncomeça\r\ntermina\r\n", 0, 6},
      {"eleven digits still compare as a number",
       {"seja n 99999999999", "se n > 2147483647 escreve \"maior\""}, "maior\r\n", 0, 3},
      {"ENQUANTO on a counter that goes below zero",
       {"seja k 3", "enquanto k > 0", "  soma k -1", "fim enquanto", "escreve k"}, "0\r\n", 0, 6},
  };
  for (const auto& c : cases) ExpectRuns(c);
}

TEST(LineCache, FailingLineLeavesWhatItLeftOnEveryPass) {
  // SEJA v 5 6 stores 5 and then fails; the thousandth pass is no different.
  TestRuntime t;
  Store(t, {"repete i 1000", "  se i = 1000 seja $v i 6", "  seja $v 0", "fim repete"});
  const RunOutcome result = RunScript(t.rt());
  EXPECT_EQ(result.outcome, 1);
  EXPECT_EQ(result.line, 2);
  EXPECT_EQ(t.Var("$v"), "1000");
}

TEST(LineCache, NamesFirstUsedInsideALoopTakeSlotsInOrderOfFirstUse) {
  TestRuntime t;
  Store(t, {"repete i 3", "  se i = 2 seja $segundo 1", "  seja $primeiro i",
            "  se i = 3 se $quarto = \"\" seja $terceiro 1", "  se i = 9 escreve $nunca", "fim repete"});
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  auto& vars = t.rt().interp.variables;
  EXPECT_EQ(vars.SlotOfName("PRIMEIRO"), 91);
  EXPECT_EQ(vars.SlotOfName("SEGUNDO"), 92);
  // The condition reads $quarto before SEJA names its target.
  EXPECT_EQ(vars.SlotOfName("QUARTO"), 93);
  EXPECT_EQ(vars.SlotOfName("TERCEIRO"), 94);
  // A line never run names nothing.
  EXPECT_EQ(vars.SlotOfName("NUNCA"), 95);
}

TEST(LineCache, NamesForgottenByAResetAreFoundAgain) {
  TestRuntime t;
  Store(t, {"seja $b 1", "escreve $b"});
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  ResetInterpreter(t.rt());
  ASSERT_TRUE(t.Line("seja $a 5"));  // now the first name
  t.rt().interp.script.set_line_count(2);
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  EXPECT_EQ(t.Var("$a"), "5");
  EXPECT_EQ(t.rt().interp.variables.SlotOfName("B"), 92);
}

TEST(LineCache, ReplacedScriptRunsItsNewLines) {
  TestRuntime t;
  Store(t, {"desvia @fim", "escreve \"a\"", "@fim", "repete i 2", "  escreve \"b\" i", "fim repete"});
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  EXPECT_EQ(t.TakeWritten(), "b1\r\nb2\r\n");
  // The same line numbers with other texts: the label moved, the loop changed.
  Store(t, {"desvia @fim", "@fim", "repete i 3", "  escreve \"c\" i", "fim repete", "escreve \"d\""});
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  EXPECT_EQ(t.TakeWritten(), "c1\r\nc2\r\nc3\r\nd\r\n");
  // One line replaced alone.
  StoreLine(t.rt(), "repete i 1", 3);
  t.rt().interp.script.set_line_count(6);
  ASSERT_EQ(RunScript(t.rt()).outcome, 0);
  EXPECT_EQ(t.TakeWritten(), "c1\r\nd\r\n");
}

}  // namespace
}  // namespace morventa::testing
