// MENU: CRIA, ADICIONA, EXECUTA and TERMINA of the one selection menu.
#include "commands/commands.h"

#include <string>
#include <string_view>

#include "base/text_rules.h"
#include "console/key_codes.h"
#include "console/menu.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"

namespace morventa {
namespace {

bool Create(Runtime& rt, std::string_view args) {
  MenuBox box;
  for (int* value : {&box.x1, &box.y1, &box.x2, &box.y2}) {
    int32_t n;
    if (!EvaluateInteger(rt, args, n)) return false;
    *value = n;
  }
  if (!TrimView(args).empty()) return false;
  rt.menu.emplace(box);
  return true;
}

bool Add(Runtime& rt, std::string_view args) {
  if (!rt.menu) return false;
  std::string text;
  if (!EvaluateValue(rt, args, text)) return false;
  if (!TrimView(args).empty()) return false;
  rt.menu->Add(std::move(text));
  return true;
}

bool Execute(Runtime& rt, std::string_view args) {
  const auto v = TakeVariable(rt, args);
  if (!v) return false;
  const auto w = TakeVariable(rt, args);
  if (!w) return false;
  const auto z = TakeVariable(rt, args);
  if (!z) return false;
  if (!TrimView(args).empty() || !rt.menu) return false;
  MenuList& menu = *rt.menu;
  auto& vars = rt.interp.variables;
  MenuChoice choice;
  for (;;) {
    // The item named by v; a text that is no number keeps the last start.
    if (const auto n = ToInteger(TrimView(vars.Slot(*v)))) menu.set_start_item(*n);
    choice = menu.Run(rt);
    // Other keys (Left, Right, Ctrl+F keys ...) start again at v's item.
    if (!choice.extended || IsFunctionKey(choice.key)) break;
  }
  const int64_t index = choice.position - 1;
  vars.Slot(*v) = DecimalText(choice.position);
  vars.Slot(*w) = MenuKeyText(choice.key, choice.extended);
  vars.Slot(*z) = index >= 0 && index < menu.count() ? menu.item(index) : std::string();
  return true;
}

bool Finish(Runtime& rt, std::string_view args) {
  if (!TrimView(args).empty()) return false;
  if (rt.menu) {
    rt.menu->Clear(rt);
    rt.menu.reset();
  }
  return true;
}

struct MenuSubcommand {
  std::string_view word;
  bool (*run)(Runtime&, std::string_view rest);
};

constexpr MenuSubcommand kMenuSubcommands[] = {
    {"CRIA", Create},
    {"ADICIONA", Add},
    {"TERMINA", Finish},
    {"EXECUTA", Execute},
};

bool MenuCommand(Runtime& rt, std::string_view args) {
  for (const auto& sub : kMenuSubcommands) {
    if (StartsWithUpper(args, sub.word)) return sub.run(rt, args.substr(sub.word.size()));
  }
  return false;
}

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"MENU", MenuCommand},
};

}  // namespace

std::span<const Command> MenuCommands() { return kCommandRows; }

}  // namespace morventa
