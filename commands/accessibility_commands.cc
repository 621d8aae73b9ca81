// MSAA: following other programs through the desktop's accessibility. A
// script starts following the focus with MONITORA, takes each event with
// CHECA (or asks for the object at a point with CAPTURA) and then reads the
// object's name, role, state, value and area. Without an accessibility bus
// the script still runs: nothing is heard and CHECA answers "0".
#include <string>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"

namespace morventa {
namespace {

bool Store(Runtime& rt, std::string_view args, std::string value) {
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  rt.interp.variables.Slot(*variable) = std::move(value);
  return true;
}

bool Monitora(Runtime& rt, std::string_view /*args*/) {
  rt.accessibility.Monitor();
  return true;
}

bool Fim(Runtime& rt, std::string_view /*args*/) {
  rt.accessibility.Stop();
  return true;
}

bool Checa(Runtime& rt, std::string_view args) {
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  rt.interp.variables.Slot(*variable) = rt.accessibility.ReadNextEvent() ? "1" : "0";
  return true;
}

bool Captura(Runtime& rt, std::string_view args) {
  int32_t x = 0, y = 0;
  if (!EvaluateInteger(rt, args, x) || !EvaluateInteger(rt, args, y)) return false;
  rt.accessibility.ReadAt(x, y);
  return true;
}

bool Area(Runtime& rt, std::string_view args) {
  const ScreenArea& area = rt.accessibility.fields().area;
  for (const int number : {area.left, area.top, area.width, area.height}) {
    const auto variable = TakeVariable(rt, args);
    if (!variable) return false;
    rt.interp.variables.Slot(*variable) = DecimalText(number);
  }
  return true;
}

bool Nome(Runtime& rt, std::string_view args) { return Store(rt, args, rt.accessibility.fields().name); }

bool Codigo(Runtime& rt, std::string_view args) {
  return Store(rt, args, DecimalText(rt.accessibility.fields().role_code));
}

bool Tipo(Runtime& rt, std::string_view args) { return Store(rt, args, rt.accessibility.fields().role_text); }

bool Estado(Runtime& rt, std::string_view args) { return Store(rt, args, rt.accessibility.fields().state_text); }

bool Valor(Runtime& rt, std::string_view args) { return Store(rt, args, rt.accessibility.fields().value); }

struct MsaaWord {
  std::string_view word;  // Windows-1252, upper case
  bool (*handler)(Runtime&, std::string_view);
};
// CODIGO before CÓDIGO, and every word before one it begins: none here.
const MsaaWord kMsaaWords[] = {
    {"MONITORA", Monitora}, {"FIM", Fim},       {"CHECA", Checa},   {"CAPTURA", Captura},
    {"AREA", Area},         {"NOME", Nome},     {"CODIGO", Codigo}, {"C\xD3" "DIGO", Codigo},
    {"TIPO", Tipo},         {"ESTADO", Estado}, {"VALOR", Valor},
};

bool MsaaCommand(Runtime& rt, std::string_view args) {
  args = TrimView(args);
  for (const auto& w : kMsaaWords) {
    if (StartsWithUpper(args, w.word)) return w.handler(rt, TrimView(args.substr(w.word.size())));
  }
  return false;
}

constexpr Command kAccessibilityCommands[] = {
    {"MSAA", MsaaCommand},
};

}  // namespace

std::span<const Command> AccessibilityCommands() { return kAccessibilityCommands; }

}  // namespace morventa
