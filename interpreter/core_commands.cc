#include "interpreter/core_commands.h"

namespace morventa {
namespace {

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"DEBUG", DebugCommand},
    {"SEJA", SejaCommand},
    {"SOMA", SomaCommand},
    {"SUBTRAI", SubtraiCommand},
    {"MULTIPLICA", MultiplicaCommand},
    {"DIVIDE", DivideCommand},
    {"CONCATENA", ConcatenaCommand},
    {"COPIA", CopiaCommand},
    {"LISTA", ListaCommand},
    {"DELETA", DeletaCommand},
    {"SUBSTITUI", SubstituiCommand},
    {"CMD", CmdCommand},
    {"DESVIA", DesviaCommand},
    {"SE", SeCommand},
    {"SENAO", SenaoCommand},
    {"SEN\xC3O", SenaoCommand},  // SENÃO
    {"ENQUANTO", EnquantoCommand},
    {"REPETE", RepeteCommand},
    {"FIM", FimCommand},
    {"TERMINA", TerminaCommand},
    {"CHAMA", ChamaCommand},
    {"RETORNA", RetornaCommand},
    {"RANDOMIZA", RandomizaCommand},
};

}  // namespace

std::span<const Command> CoreCommands() { return kCommandRows; }

}  // namespace morventa
