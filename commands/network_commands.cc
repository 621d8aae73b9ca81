// INTERNET, CONECTA, ATIVASSL, SERVE, IP and HTTP: the commands that attach
// connections to channels and prepare text for a request; TRAZDAREDE, which
// downloads a file on a connection of its own.
#include "base/text_rules.h"
#include "commands/channel_commands.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "net/http_download.h"
#include "net/socket_channel.h"
#include "system/encodings.h"

namespace morventa {
namespace {

constexpr const char* kConnectionError = "Erro de conexao";
constexpr const char* kPortError = "Erro na porta TCP/IP";

// A connection that failed leaves a socket channel without one, so that its
// reads and writes fail with status 1 instead of reaching an earlier peer.
void DropConnection(Runtime& rt, int channel) {
  Channel& c = rt.channels.at(channel);
  if (c.open && c.socket) c.connection.reset();
}

bool InternetCommand(Runtime&, std::string_view args) {
  // POSIX sockets need no service started or stopped: the words are checked
  // so that scripts fail where they always failed.
  const std::string word = UpperText(args);
  return word == "INICIA" || word == "TERMINA";
}

bool ConectaCommand(Runtime& rt, std::string_view args) {
  NetworkSettings& net = rt.network;
  if (StartsWithUpper(args, "SSL ")) {
    net.tls_choice = true;
    args.remove_prefix(4);
  }
  const bool quiet = TakeQuietSuffix(args);
  const auto channel = TakeChannel(args);
  std::string host, port_text;
  bool named = channel && !args.empty() && EvaluateValue(rt, args, host);
  named = named && !args.empty() && EvaluateValue(rt, args, port_text);
  std::unique_ptr<SocketConnection> connection;
  std::string reason;
  if (named) {
    net.last_host = host;
    net.last_port_text = port_text;
    const auto port = ToInteger(port_text);
    if (!port) {
      if (quiet) {
        rt.operation_status = 2;
        return true;
      }
      rt.WriteLineSpoken(kPortError);
      return false;
    }
    net.last_port = static_cast<uint16_t>(*port);
    connection = Connect(rt.console, rt.config, net, host, net.last_port, net.tls_choice, &reason);
  }
  if (!connection) {
    if (channel) DropConnection(rt, *channel);
    if (quiet) {
      rt.operation_status = 1;
      return true;
    }
    rt.WriteLineSpoken(kConnectionError);
    // Why a secure connection failed, on a line of its own after the usual
    // message: a certificate the user can choose to accept, a time-out.
    if (!reason.empty()) rt.WriteLineSpoken(reason);
    return false;
  }
  AttachConnection(rt, *channel, std::move(connection));
  if (quiet) rt.operation_status = 0;
  return true;
}

bool AtivasslCommand(Runtime& rt, std::string_view args) {
  const auto channel = TakeChannel(args);
  if (!channel) return false;
  NetworkSettings& net = rt.network;
  auto connection = net.last_host.empty()
                        ? nullptr
                        : Connect(rt.console, rt.config, net, net.last_host, net.last_port, true);
  // The channel moves to the new link; the earlier connection closes.
  if (connection) {
    AttachConnection(rt, *channel, std::move(connection));
  } else {
    DropConnection(rt, *channel);
  }
  return true;
}

bool ServeCommand(Runtime& rt, std::string_view args) {
  const auto channel = TakeChannel(args);
  std::string port_text;
  if (!channel || args.empty() || !EvaluateValue(rt, args, port_text)) {
    rt.WriteLineSpoken(kConnectionError);
    return false;
  }
  const auto port = ToInteger(port_text);
  if (!port) {
    rt.WriteLineSpoken(kPortError);
    return false;
  }
  Socket peer;
  {
    const Socket listening = Listen(static_cast<uint16_t>(*port));
    if (listening.valid()) peer = Accept(rt.console, listening);
  }
  if (!peer.valid()) {
    rt.WriteLineSpoken(kConnectionError);
    return false;
  }
  AttachConnection(rt, *channel,
                   std::make_unique<SocketConnection>(rt.console, rt.network, std::move(peer), nullptr));
  return true;
}

bool IpCommand(Runtime& rt, std::string_view args) {
  bool remote;
  if (StartsWithUpper(args, "LOCAL ")) {
    remote = false;
    args.remove_prefix(6);
  } else if (StartsWithUpper(args, "REMOTO ")) {
    remote = true;
    args.remove_prefix(7);
  } else {
    return false;
  }
  args = TrimView(args);
  const auto channel = TakeChannel(args);
  if (!channel) return false;
  const auto slot = TakeVariable(rt, args);
  ChannelConnection* connection = rt.channels.Connection(*channel);
  if (!slot || !connection) return false;
  const auto address = connection->Address(remote);
  if (!address) return false;
  rt.interp.variables.Slot(*slot) = *address;
  return true;
}

bool HttpCommand(Runtime& rt, std::string_view args) { return ConvertInPlace(rt, args, PercentEncode); }

// The speaking console as the download hears and speaks through it.
class ConsoleDownloadVoice : public DownloadVoice {
 public:
  explicit ConsoleDownloadVoice(Runtime& rt) : rt_(rt) {}
  void WriteLineSpoken(std::string_view ansi_text) override { rt_.WriteLineSpoken(ansi_text); }
  void SpeakText(std::string_view ansi_text) override { rt_.speech.SpeakUnwritten(ansi_text); }
  void PlayClick() override { rt_.speech.PlayClick(); }
  uint8_t ReadKeySpoken() override { return rt_.speech.ReadKeySpoken(); }

 private:
  Runtime& rt_;
};

bool TrazdaredeCommand(Runtime& rt, std::string_view args) {
  if (args.empty()) return false;
  DownloadRequest request;
  std::string ticks;
  if (!EvaluateValue(rt, args, request.url) || !EvaluateValue(rt, args, request.destination) ||
      !EvaluateValue(rt, args, ticks) || !EvaluateValue(rt, args, request.user_agent)) {
    return false;
  }
  // A cookie that cannot be read is no cookie.
  std::string_view after_cookie = args;
  if (EvaluateValue(rt, after_cookie, request.cookie)) {
    args = after_cookie;
  } else {
    request.cookie.clear();
  }
  const auto slot = TakeVariable(rt, args);
  if (!slot || (ticks != "0" && ticks != "1")) return false;
  request.ticks = ticks == "1";
  request.host_path = rt.HostPath(request.destination);
  ConsoleDownloadVoice voice(rt);
  const bool done = Download(rt.console, voice, rt.config, rt.network, request);
  rt.interp.variables.Slot(*slot) = done ? "0" : "1";
  return true;
}

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"INTERNET", InternetCommand},
    {"CONECTA", ConectaCommand},
    {"ATIVASSL", AtivasslCommand},
    {"SERVE", ServeCommand},
    {"IP", IpCommand},
    {"HTTP", HttpCommand},
    {"TRAZDAREDE", TrazdaredeCommand},
};

}  // namespace

std::span<const Command> NetworkCommands() { return kCommandRows; }

}  // namespace morventa
