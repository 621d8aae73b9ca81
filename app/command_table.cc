#include "app/command_table.h"

#include "commands/commands.h"
#include "interpreter/core_commands.h"

namespace morventa {

const CommandTable& LanguageCommands() {
  static const CommandTable table{
      CoreCommands(),    ConsoleCommands(), MenuCommands(),     ChannelCommands(),
      FileCommands(),    ByteCommands(),    EncodingCommands(), NetworkCommands(),
      ProgramCommands(),
      WindowCommands(),  MediaCommands(), AccessibilityCommands(), SensorCommands(),
      TranslationCommands(),
  };
  return table;
}

}  // namespace morventa
