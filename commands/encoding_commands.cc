// The text encoding commands: ANSIPARAUTF8, UTF8PARAANSI, CODBASE64,
// DECODBASE64, ADQUOTED, REMOVEQUOTED, CODARQBASE64 and DECODARQBASE64.
#include "commands/commands.h"

#include "base/text_encoding.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "system/encodings.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

std::string AnsiToUtf8Text(std::string_view text) { return AnsiToUtf8(text); }

bool ConvertFile(Runtime& rt, std::string_view args,
                 bool (*convert)(const std::string&, const std::string&)) {
  std::string source, destination;
  if (!EvaluateValue(rt, args, source) || !EvaluateValue(rt, args, destination)) return false;
  return convert(rt.HostPath(source), rt.HostPath(destination));
}

bool AnsiparaUtf8Command(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, AnsiToUtf8Text);
}
bool Utf8paraAnsiCommand(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, Utf8PairsToAnsi);
}
bool Codbase64Command(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, Base64Encode);
}
bool Decodbase64Command(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, Base64Decode);
}
bool AdquotedCommand(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, QuotedPrintableEncode);
}
bool RemovequotedCommand(Runtime& rt, std::string_view args) {
  return ConvertInPlace(rt, args, QuotedPrintableDecode);
}
bool Codarqbase64Command(Runtime& rt, std::string_view args) {
  return ConvertFile(rt, args, EncodeFileBase64);
}
bool Decodarqbase64Command(Runtime& rt, std::string_view args) {
  return ConvertFile(rt, args, DecodeFileBase64);
}

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"ANSIPARAUTF8", AnsiparaUtf8Command},
    {"UTF8PARAANSI", Utf8paraAnsiCommand},
    {"CODBASE64", Codbase64Command},
    {"REMOVEQUOTED", RemovequotedCommand},
    {"ADQUOTED", AdquotedCommand},
    {"CODARQBASE64", Codarqbase64Command},
    {"DECODARQBASE64", Decodarqbase64Command},
    {"DECODBASE64", Decodbase64Command},
};

}  // namespace

bool ConvertInPlace(Runtime& rt, std::string_view args, std::string (*convert)(std::string_view)) {
  std::string_view value_args = args;
  std::string value;
  if (!EvaluateValue(rt, value_args, value)) return false;
  const auto slot = TakeVariable(rt, args);
  if (!slot) return false;
  rt.interp.variables.Slot(*slot) = convert(value);
  return true;
}

std::span<const Command> EncodingCommands() { return kCommandRows; }

}  // namespace morventa
