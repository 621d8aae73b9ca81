// The language's commands beyond its core, one group a file, each group
// exported as {keyword, handler} rows. The program joins them with the
// core's rows into the one command table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interpreter/dispatch.h"

namespace morventa {

class Runtime;

std::span<const Command> ConsoleCommands();   // console_commands.cc: ESCREVE, LE, FALA ...
std::span<const Command> MenuCommands();      // menu_commands.cc: MENU
std::span<const Command> ChannelCommands();   // channel_commands.cc: ABRE, FECHA, CHECA
std::span<const Command> FileCommands();      // file_commands.cc: REMOVE, DIR, BUSCA ...
std::span<const Command> ByteCommands();      // byte_commands.cc: CRIABIN, LEBYTE ...
std::span<const Command> EncodingCommands();  // encoding_commands.cc: CODBASE64 ...
std::span<const Command> NetworkCommands();   // network_commands.cc: CONECTA, SERVE ...
std::span<const Command> ProgramCommands();   // program_commands.cc: EXECUTA, ENVIACMD, EXISTEPROG
std::span<const Command> WindowCommands();    // window_commands.cc: JANELA, DIGITA, ACIONA ...
std::span<const Command> MediaCommands();     // media_commands.cc: MIDI, TOCA, MCI, ALARME ...
std::span<const Command> AccessibilityCommands();  // accessibility_commands.cc: MSAA
std::span<const Command> SensorCommands();    // sensor_commands.cc: SENSOR
std::span<const Command> TranslationCommands();  // translation_commands.cc: TRADUZ

// encoding_commands.cc: the in-place conversions. The argument's value,
// converted, goes back into the argument, which must therefore be a variable.
bool ConvertInPlace(Runtime& rt, std::string_view args, std::string (*convert)(std::string_view));

}  // namespace morventa
