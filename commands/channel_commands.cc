// The channel operations and the commands ABRE, FECHA and CHECA.
#include "commands/channel_commands.h"

#include <cerrno>

#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

const char kProcessingError[] = "Erro no processamento de arquivo";
const char kLineTooLong[] = "Linha longa demais para ser lida";

}  // namespace

bool WriteChannel(Runtime& rt, int channel, std::string_view text, bool line_end) {
  Channel& c = rt.channels.at(channel);
  if (!c.open) {
    rt.WriteLineSpoken(kProcessingError);
    return false;
  }
  if (c.socket) {
    rt.operation_status = c.connection && c.connection->Send(text, line_end) ? 0 : 1;
  } else {
    rt.operation_status = c.file.Write(text, line_end);
  }
  return true;
}

bool ReadChannel(Runtime& rt, int channel, std::string& line) {
  Channel& c = rt.channels.at(channel);
  // Nothing to read from: answered as a write to a closed channel is.
  if (!c.open || (!c.socket && c.file.mode() != TextFile::Mode::kRead)) {
    rt.WriteLineSpoken(kProcessingError);
    return false;
  }
  if (c.socket) {
    // A socket channel whose connection failed reads nothing, as one whose
    // peer has gone.
    line.clear();
    rt.operation_status = c.connection ? c.connection->ReadLine(line) : 1;
  } else {
    rt.operation_status = c.file.ReadLine(line);
  }
  if (rt.operation_status == EFBIG) {
    line.clear();
    rt.WriteLineSpoken(kLineTooLong);
    return false;
  }
  return true;
}

bool ReadChannelLine(Runtime& rt, int channel, int slot) {
  std::string line;
  if (!ReadChannel(rt, channel, line)) return false;
  rt.interp.variables.Slot(slot) = std::move(line);
  return true;
}

void AttachConnection(Runtime& rt, int channel, std::unique_ptr<ChannelConnection> connection) {
  rt.channels.Release(channel);
  Channel& c = rt.channels.at(channel);
  c.connection = std::move(connection);
  c.socket = true;
  c.open = true;
}

bool ChannelHasData(Runtime& rt, int channel) {
  ChannelConnection* connection = rt.channels.Connection(channel);
  return connection && connection->DataAvailable();
}

bool ChannelHasLine(Runtime& rt, int channel) {
  ChannelConnection* connection = rt.channels.Connection(channel);
  return connection && connection->LineWaiting();
}

// ---------------------------------------------------------------------------
// Commands

namespace {

bool AbreCommand(Runtime& rt, std::string_view args) {
  const bool append = TakeQuietSuffix(args);
  std::string name;
  const auto channel = TakeChannel(args);
  if (channel && !args.empty() && !EvaluateValue(rt, args, name)) name.clear();
  if (channel && !name.empty()) {
    // An earlier file on the channel is closed with its lines written out.
    rt.channels.Release(*channel);
    Channel& c = rt.channels.at(*channel);
    c.socket = false;
    if (c.file.Open(rt.HostPath(name), append ? TextFile::Mode::kAppend : TextFile::Mode::kRead) == 0) {
      c.open = true;
      return true;
    }
  }
  rt.WriteLineSpoken("Erro na abertura do arquivo " + name);
  return false;
}

bool FechaCommand(Runtime& rt, std::string_view args) {
  const auto channel = TakeChannel(args);
  // Closing a connection ends the TLS choice of CONECTA SSL.
  if (channel && rt.channels.at(*channel).open && rt.channels.at(*channel).socket) {
    rt.network.tls_choice = false;
  }
  if (!channel || rt.channels.Release(*channel) != 0) {
    rt.WriteLineSpoken("Erro no fechamento do arquivo");
    return false;
  }
  return true;
}

bool ChecaCommand(Runtime& rt, std::string_view args) {
  const auto slot = TakeVariable(rt, args);
  if (!slot || !args.empty()) return false;
  rt.interp.variables.Slot(*slot) = DecimalText(rt.operation_status);
  return true;
}

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"ABRE", AbreCommand},
    {"FECHA", FechaCommand},
    {"CHECA", ChecaCommand},
};

}  // namespace

std::span<const Command> ChannelCommands() { return kCommandRows; }

}  // namespace morventa
