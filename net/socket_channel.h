// The TCP layer under the socket channels: outgoing connections, plain or
// TLS, one incoming peer on a listening port, and the line reading and
// writing a channel does on them. Everything runs on the interpreter's
// thread; waits keep the console alive through DelayMs and KeyPending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tls.h"
#include "system/channels.h"

namespace morventa {

class ConsoleLink;
class Config;

// What the network commands remember for the whole run.
struct NetworkSettings {
  // Set by CONECTA SSL, cleared when FECHA closes a socket channel.
  bool tls_choice = false;
  std::string last_host;
  std::string last_port_text;
  uint16_t last_port = 0;
  // How long one readiness check may wait, in microseconds; read from the
  // configuration after every outgoing connection.
  int wait_us = 0;
};

// A socket descriptor that closes itself.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Reset(); }
  Socket(Socket&& other) noexcept : fd_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// The IPv4 address of host in network order: a text that begins with a
// digit is taken as a dotted address and never looked up by name.
std::optional<uint32_t> ResolveHost(const std::string& host);
// The same, the console alive and a signal to end the program acted on
// while a name is looked up; none as soon as give_up says so.
std::optional<uint32_t> ResolveHostWaiting(ConsoleLink& console, const std::string& host,
                                           const std::function<bool()>& give_up = {});

// Where the configuration sends connections for host:port (CONECTA_EM);
// host and port themselves when no entry names them.
std::pair<std::string, uint16_t> ConnectTarget(const std::string& connect_to,
                                               const std::string& host, uint16_t port);

// The channel's side of one connection: the socket, the TLS link when there
// is one, and the line reader's 4096-byte buffer.
class SocketConnection : public ChannelConnection {
 public:
  SocketConnection(ConsoleLink& console, const NetworkSettings& settings, Socket socket,
                   std::unique_ptr<TlsLink> tls);
  ~SocketConnection() override;

  bool Send(std::string_view text, bool line_end) override;
  // Reads with the time-out count of LE.
  int ReadLine(std::string& line) override { return ReadLine(line, kReadTimeoutCount); }
  bool DataAvailable() override;
  bool LineWaiting() override;
  std::optional<std::string> Address(bool remote) const override;

  // t bounds the empty polls of 100 ms over the whole line, 10 × t of them;
  // 0 waits for ever. On a time-out line keeps what came.
  int ReadLine(std::string& line, int t);

  // For a reader that waits in steps of its own (a download, whose waits
  // answer keys and end in a time-out): up to size bytes, the buffered ones
  // first, else what one receive brings when the socket has data within
  // wait_ms. kNothingYet when nothing came; 0 when the peer closed or the
  // receive failed.
  int ReadSome(char* out, int size, int wait_ms);

  static constexpr int kReadTimeoutCount = 30;
  // What a receive answers when a TLS link has taken bytes that held no data
  // yet (a session ticket, half a record).
  static constexpr int kNothingYet = -2;

 private:
  bool Ready();
  int Receive();
  int Transmit(const char* bytes, int length);

  ConsoleLink& console_;
  const NetworkSettings& settings_;
  Socket socket_;
  std::unique_ptr<TlsLink> tls_;
  char data_[4096];
  int position_ = 4096;
  int fill_ = 0;
  // The start of a line LineWaiting has looked at: taken out of data_ so
  // that a line longer than the buffer can be waited for whole.
  std::string partial_;
};

// An outgoing connection, TLS when tls is set; null when the host cannot be
// resolved, the connection or the handshake fails, with why a handshake
// failed, or that the host did not answer in time, in reason when given (a
// Portuguese sentence, Windows-1252; empty for other failures). A connection
// made reads the readiness wait from the configuration into settings.
std::unique_ptr<SocketConnection> Connect(ConsoleLink& console, const Config& config,
                                          NetworkSettings& settings, const std::string& host,
                                          uint16_t port, bool tls, std::string* reason = nullptr);

// A socket listening on every local address at the port, or an invalid one.
Socket Listen(uint16_t port);
// Waits, without a time-out, for one client on the listening socket.
Socket Accept(ConsoleLink& console, const Socket& listening);

}  // namespace morventa
