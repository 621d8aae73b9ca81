// The commands of the language's core: assignment, arithmetic and text,
// lists, control flow, DEBUG. Each group of the core's files defines its
// handlers; core_commands.cc holds their rows.
#pragma once

#include <span>
#include <string_view>

#include "interpreter/dispatch.h"
#include "interpreter/line_cache.h"

namespace morventa {

class Runtime;

std::span<const Command> CoreCommands();

// dispatch.cc
bool DebugCommand(Runtime& rt, std::string_view args);
// assignment.cc
bool SejaCommand(Runtime& rt, std::string_view args);
std::unique_ptr<CompiledArgs> CompileSeja(std::string_view args, const CommandTable& commands);
// arithmetic_commands.cc
bool SomaCommand(Runtime& rt, std::string_view args);
std::unique_ptr<CompiledArgs> CompileSoma(std::string_view args, const CommandTable& commands);
bool SubtraiCommand(Runtime& rt, std::string_view args);
bool MultiplicaCommand(Runtime& rt, std::string_view args);
bool DivideCommand(Runtime& rt, std::string_view args);
bool ConcatenaCommand(Runtime& rt, std::string_view args);
bool CopiaCommand(Runtime& rt, std::string_view args);
bool DeletaCommand(Runtime& rt, std::string_view args);
bool SubstituiCommand(Runtime& rt, std::string_view args);
bool RandomizaCommand(Runtime& rt, std::string_view args);
// list_commands.cc
bool ListaCommand(Runtime& rt, std::string_view args);
// control_flow.cc
bool CmdCommand(Runtime& rt, std::string_view args);
bool DesviaCommand(Runtime& rt, std::string_view args);
bool SeCommand(Runtime& rt, std::string_view args);
bool SenaoCommand(Runtime& rt, std::string_view args);
bool EnquantoCommand(Runtime& rt, std::string_view args);
bool RepeteCommand(Runtime& rt, std::string_view args);
bool FimCommand(Runtime& rt, std::string_view args);
bool TerminaCommand(Runtime& rt, std::string_view args);
bool ChamaCommand(Runtime& rt, std::string_view args);
bool RetornaCommand(Runtime& rt, std::string_view args);
std::unique_ptr<CompiledArgs> CompileDesvia(std::string_view args, const CommandTable& commands);
std::unique_ptr<CompiledArgs> CompileSe(std::string_view args, const CommandTable& commands);
std::unique_ptr<CompiledArgs> CompileEnquanto(std::string_view args, const CommandTable& commands);
std::unique_ptr<CompiledArgs> CompileRepete(std::string_view args, const CommandTable& commands);
std::unique_ptr<CompiledArgs> CompileFim(std::string_view args, const CommandTable& commands);
std::unique_ptr<CompiledArgs> CompileChama(std::string_view args, const CommandTable& commands);

}  // namespace morventa
