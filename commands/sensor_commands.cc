// SENSOR: the keypad wired to the parallel port. Without the port (none
// fitted, or no permission for its device) the script is told so at every
// scan and reads no key pressed.
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"

namespace morventa {
namespace {

bool SensorCommand(Runtime& rt, std::string_view args) {
  const auto pause = [&rt] { rt.console.DelayMs(1); };
  const bool ready = rt.sensor.Ready(pause);
  if (!ready) rt.WriteLineSpoken(Ansi(kParallelPortDevice + " não disponível."));
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  rt.interp.variables.Slot(*variable) = DecimalText(ready ? rt.sensor.Scan(pause) : 0);
  return true;
}

constexpr Command kSensorCommands[] = {
    {"SENSOR", SensorCommand},
};

}  // namespace

std::span<const Command> SensorCommands() { return kSensorCommands; }

}  // namespace morventa
