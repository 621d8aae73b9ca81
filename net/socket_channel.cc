#include "net/socket_channel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/console_link.h"
#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "system/config.h"

namespace morventa {
namespace {

// One step of a wait on a socket: short enough for keys and signals to be
// acted on at once.
constexpr int kPollDelayMs = 100;

// One step of a wait on a socket, through the console: it stays alive, and a
// signal to end the program is acted on however long nobody answers. poll's
// answer: above 0 when the socket is ready for events.
int WaitStep(ConsoleLink& console, int fd, short events) {
  pollfd p{fd, events, 0};
  const int ready = poll(&p, 1, kPollDelayMs);
  const int saved_errno = errno;
  console.KeyPending();
  errno = saved_errno;
  return ready;
}

// As long as a handshake may take: the kernel alone would keep sending a
// host that does not answer (down, or behind a firewall that drops) its
// requests for about two minutes, with the user hearing nothing.
constexpr int kConnectSeconds = 30;

// Escape typed while a connection is being made gives it up, and stays for
// the script to read; one typed before the attempt began is the script's
// alone and gives nothing up.
class EscapeWatch {
 public:
  explicit EscapeWatch(ConsoleLink& console) : console_(console), before_(console.EscapePending()) {}
  bool Pressed() { return !before_ && console_.EscapePending(); }

 private:
  ConsoleLink& console_;
  const bool before_;
};

// connect(2) on a non-blocking socket, waited for in steps; timed_out says
// whether it failed because nobody answered in time.
bool ConnectWaiting(ConsoleLink& console, int fd, const sockaddr_in& remote, EscapeWatch& escape,
                    bool& timed_out) {
  timed_out = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
  for (int ready = 0; ready <= 0;) {
    if (escape.Pressed()) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      return false;
    }
    ready = WaitStep(console, fd, POLLOUT);
    if (ready < 0 && errno != EINTR) return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Why a secure connection failed, in words the user can act on (the README
// tells what to do about each).
std::string HandshakeFailureText(TlsLink::Failure why) {
  switch (why) {
    case TlsLink::Failure::kUntrusted:
      return Ansi("O certificado do servidor não é de confiança");
    case TlsLink::Failure::kWrongName:
      return Ansi("O certificado do servidor é de outro nome");
    case TlsLink::Failure::kExpired:
      return Ansi("O certificado do servidor está vencido");
    case TlsLink::Failure::kTimedOut:
      return Ansi("O servidor não completou a conexão segura a tempo");
    case TlsLink::Failure::kNone:
    case TlsLink::Failure::kOther:
      break;
  }
  return Ansi("A conexão segura com o servidor falhou");
}

constexpr int kHandshakeSeconds = 30;

// The TLS handshake on the connected non-blocking socket, bounded as a whole: a peer that
// never answers, or drips its answer a byte at a time, cannot hold the
// program, and the console stays alive meanwhile.
std::unique_ptr<TlsLink> Handshake(ConsoleLink& console, int fd, const std::string& host,
                                   bool verify, EscapeWatch& escape, TlsLink::Failure* why) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHandshakeSeconds);
  const auto wait = [&](short events) {
    WaitStep(console, fd, events);
    return std::chrono::steady_clock::now() < deadline && !escape.Pressed();
  };
  return TlsLink::Start(fd, host, verify, wait, why);
}

// Scripts send a request a line at a time; without this each small line
// waits for the peer to acknowledge the one before it (some 40 ms a line).
void SendLinesAtOnce(int fd) {
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

std::string UpperHost(std::string_view text) {
  std::string s(text);
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Dotted(const in_addr& address) {
  char text[INET_ADDRSTRLEN];
  return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

}  // namespace

void Socket::Reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<uint32_t> ResolveHost(const std::string& host) {
  if (host.empty()) return std::nullopt;
  in_addr address{};
  if (std::isdigit(static_cast<unsigned char>(host[0]))) {
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(AnsiToUtf8(host).c_str(), nullptr, &hints, &found) != 0 || !found) {
      return std::nullopt;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  if (address.s_addr == 0) return std::nullopt;
  return address.s_addr;
}

std::optional<uint32_t> ResolveHostWaiting(ConsoleLink& console, const std::string& host,
                                           const std::function<bool()>& give_up) {
  if (host.empty() || IsDigit(static_cast<unsigned char>(host[0]))) return ResolveHost(host);
  // The resolver cannot be interrupted and may wait a minute and more on a
  // name server that never answers, so the name is looked up on a thread of
  // its own while this one waits in steps. A program that ends meanwhile
  // leaves the thread behind with the state it shares.
  struct Lookup {
    FileDescriptor done{eventfd(0, EFD_CLOEXEC)};
    std::mutex mutex;
    std::optional<uint32_t> address;
  };
  auto lookup = std::make_shared<Lookup>();
  if (!lookup->done.ok()) return ResolveHost(host);
  try {
    std::thread([lookup, host] {
      const auto address = ResolveHost(host);
      {
        const std::lock_guard lock(lookup->mutex);
        lookup->address = address;
      }
      const uint64_t one = 1;
      WriteAll(lookup->done.get(), std::string_view(reinterpret_cast<const char*>(&one), sizeof one));
    }).detach();
  } catch (const std::system_error&) {
    return ResolveHost(host);
  }
  while (WaitStep(console, lookup->done.get(), POLLIN) <= 0) {
    if (give_up && give_up()) return std::nullopt;
  }
  const std::lock_guard lock(lookup->mutex);
  return lookup->address;
}

std::pair<std::string, uint16_t> ConnectTarget(const std::string& connect_to,
                                               const std::string& host, uint16_t port) {
  std::string_view rest = connect_to;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // HOST:PORT:OTHERHOST:OTHERPORT
    std::string_view parts[4];
    int n = 0;
    for (; n < 4; ++n) {
      const size_t colon = n < 3 ? entry.find(':') : std::string_view::npos;
      parts[n] = TrimView(entry.substr(0, colon));
      if (colon == std::string_view::npos) break;
      entry.remove_prefix(colon + 1);
    }
    if (n != 3) continue;
    const auto from_port = ToInteger(parts[1]);
    const auto to_port = ToInteger(parts[3]);
    if (!from_port || !to_port || *to_port < 1 || *to_port > 65535) continue;
    if (UpperHost(parts[0]) == UpperHost(host) && *from_port == port) {
      return {std::string(parts[2]), static_cast<uint16_t>(*to_port)};
    }
  }
  return {host, port};
}

// ---------------------------------------------------------------------------

SocketConnection::SocketConnection(ConsoleLink& console, const NetworkSettings& settings,
                                   Socket socket, std::unique_ptr<TlsLink> tls)
    : console_(console), settings_(settings), socket_(std::move(socket)), tls_(std::move(tls)) {
}

// The link is shut down before its socket closes.
SocketConnection::~SocketConnection() { tls_.reset(); }

bool SocketConnection::Ready() {
  if (tls_ && tls_->Pending()) return true;
  pollfd p{socket_.fd(), POLLIN, 0};
  // poll counts whole milliseconds; a wait of a few microseconds still waits
  // one rather than none, so that a short wait never turns into a busy loop.
  const int ms = settings_.wait_us <= 0 ? 0 : (settings_.wait_us + 999) / 1000;
  const int ready = poll(&p, 1, ms);
  console_.KeyPending();
  // A closed or failed socket is readable too: the receive then tells.
  return ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

bool SocketConnection::DataAvailable() {
  if (position_ < fill_ || !partial_.empty()) return true;
  if (!Ready()) return false;
  if (!tls_) return true;
  // A TLS socket is readable for records without data too (a TLS 1.3
  // server's session tickets): only reading tells. What it finds stays for
  // the next LE; a peer that has closed counts as something to read.
  const int got = Receive();
  if (got == kNothingYet) return tls_->Pending();
  position_ = 0;
  fill_ = got > 0 ? got : 0;
  return true;
}

bool SocketConnection::LineWaiting() {
  for (;;) {
    for (; position_ < fill_; ++position_) {
      // A line too long for a variable is answered at once too (it fails).
      if (data_[position_] == '\n' || partial_.size() >= kMaxTextBytes) return true;
      partial_ += data_[position_];
    }
    if (!Ready()) return false;
    const int got = Receive();
    if (got == kNothingYet) {
      if (tls_->Pending()) continue;
      return false;
    }
    position_ = 0;
    fill_ = got > 0 ? got : 0;
    // The peer closed, or the receive failed: the read ends at once.
    if (got <= 0) return true;
  }
}

int SocketConnection::Receive() {
  if (!tls_) return static_cast<int>(recv(socket_.fd(), data_, sizeof data_, 0));
  for (;;) {
    const TlsLink::Result r = tls_->Read(data_, sizeof data_);
    switch (r.code) {
      case TlsLink::kNone:
        return r.n;
      case TlsLink::kWantRead:
        // Waited for by the reader as an empty poll, so that a server that
        // never sends its data still meets the line's time-out.
        return kNothingYet;
      case TlsLink::kWantWrite:
        console_.DelayMs(kPollDelayMs);
        return r.n;
      case TlsLink::kSyscall:
      case TlsLink::kZeroReturn:
        return -1;
      default:
        console_.ConsoleOutput("Erro SSL: " + std::to_string(r.code) + "\r\n");
        return -1;
    }
  }
}

int SocketConnection::Transmit(const char* bytes, int length) {
  if (!tls_) return static_cast<int>(send(socket_.fd(), bytes, length, MSG_NOSIGNAL));
  for (;;) {
    const TlsLink::Result r = tls_->Write(bytes, length);
    switch (r.code) {
      case TlsLink::kNone:
        return r.n;
      case TlsLink::kWantWrite:
        console_.DelayMs(kPollDelayMs);
        continue;
      case TlsLink::kWantRead:
        console_.DelayMs(kPollDelayMs);
        return r.n;
      default:
        return -1;
    }
  }
}

bool SocketConnection::Send(std::string_view text, bool line_end) {
  std::string block(text);
  if (line_end) block += "\r\n";
  // An empty text without a line end has nothing to send, and sending
  // nothing is not a success.
  if (block.empty() || block.size() > INT_MAX) return false;
  return Transmit(block.data(), static_cast<int>(block.size())) > 0;
}

int SocketConnection::ReadLine(std::string& line, int t) {
  // What LineWaiting took out of the buffer is the line's beginning.
  line = std::move(partial_);
  partial_.clear();
  int empty_polls = 0;
  for (;;) {
    if (position_ >= fill_) {
      if (!Ready()) {
        console_.DelayMs(kPollDelayMs);
        ++empty_polls;
        if (t != 0 && empty_polls > 10 * t) return 1;
        continue;
      }
      const int got = Receive();
      // The link took records without data (a session ticket, part of a
      // record): the socket is asked again at once, its readiness wait
      // keeping this from spinning.
      if (got == kNothingYet) continue;
      position_ = 0;
      fill_ = got > 0 ? got : 0;
      // The peer closed, or the receive failed: a line under way is the
      // last one.
      if (got <= 0) {
        if (line.empty()) return 1;
        break;
      }
    }
    if (line.size() >= kMaxTextBytes && data_[position_] != '\n') return EFBIG;
    const char byte = data_[position_++];
    if (byte == '\n') break;
    line += byte;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

int SocketConnection::ReadSome(char* out, int size, int wait_ms) {
  if (!partial_.empty()) {
    const int n = static_cast<int>(std::min<size_t>(size, partial_.size()));
    std::memcpy(out, partial_.data(), n);
    partial_.erase(0, n);
    return n;
  }
  if (position_ >= fill_) {
    if (!(tls_ && tls_->Pending())) {
      pollfd p{socket_.fd(), POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) {
        // Only a wait keeps the console alive: while data streams in, the
        // reader's caller looks at the keys between its blocks.
        const int ready = poll(&p, 1, wait_ms);
        console_.KeyPending();
        if (ready <= 0) return kNothingYet;
      }
    }
    const int got = Receive();
    if (got == kNothingYet) return kNothingYet;
    position_ = 0;
    fill_ = got > 0 ? got : 0;
    if (got <= 0) return 0;
  }
  const int n = std::min(size, fill_ - position_);
  std::memcpy(out, data_ + position_, n);
  position_ += n;
  return n;
}

std::optional<std::string> SocketConnection::Address(bool remote) const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  sockaddr* a = reinterpret_cast<sockaddr*>(&address);
  const int r = remote ? getpeername(socket_.fd(), a, &length) : getsockname(socket_.fd(), a, &length);
  if (r != 0 || address.sin_family != AF_INET) return std::nullopt;
  return Dotted(address.sin_addr);
}

// ---------------------------------------------------------------------------

std::unique_ptr<SocketConnection> Connect(ConsoleLink& console, const Config& config,
                                          NetworkSettings& settings, const std::string& host,
                                          uint16_t port, bool tls, std::string* reason) {
  Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return nullptr;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (bind(s.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return nullptr;
  const auto [target_host, target_port] = ConnectTarget(config.ConnectTo(), host, port);
  EscapeWatch escape(console);
  const auto cancelled = [&] {
    if (reason) *reason = Ansi("Conexão interrompida com escape");
    return nullptr;
  };
  const auto address = ResolveHostWaiting(console, target_host, [&] { return escape.Pressed(); });
  if (!address) return escape.Pressed() ? cancelled() : nullptr;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(target_port);
  remote.sin_addr.s_addr = *address;
  // Connecting and the handshake wait in steps on a non-blocking socket; the
  // connection made reads and writes blocking, with waits of its own.
  const int flags = fcntl(s.fd(), F_GETFL);
  if (flags < 0 || fcntl(s.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return nullptr;
  if (bool timed_out; !ConnectWaiting(console, s.fd(), remote, escape, timed_out)) {
    if (escape.Pressed()) return cancelled();
    if (timed_out && reason) *reason = Ansi("O servidor não aceitou a conexão a tempo");
    return nullptr;
  }
  SendLinesAtOnce(s.fd());
  settings.wait_us = config.NetworkWaitMicroseconds();
  std::unique_ptr<TlsLink> link;
  if (tls) {
    // The server is asked for, and checked against, the name the script
    // gave, wherever the configuration sent the connection.
    TlsLink::Failure why = TlsLink::Failure::kNone;
    link = Handshake(console, s.fd(), AnsiToUtf8(host), config.VerifyCertificates(), escape, &why);
    if (!link) {
      if (escape.Pressed()) return cancelled();
      if (reason) *reason = HandshakeFailureText(why);
      return nullptr;
    }
  }
  if (fcntl(s.fd(), F_SETFL, flags) != 0) return nullptr;
  return std::make_unique<SocketConnection>(console, settings, std::move(s), std::move(link));
}

Socket Listen(uint16_t port) {
  Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return s;
  // A script run again at once finds its port still held by the last run's
  // closing connection; that must not stop it from serving.
  const int yes = 1;
  setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  if (bind(s.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(s.fd(), 3) != 0) {
    return Socket();
  }
  return s;
}

Socket Accept(ConsoleLink& console, const Socket& listening) {
  for (;;) {
    const int ready = WaitStep(console, listening.fd(), POLLIN);
    if (ready < 0 && errno != EINTR) return Socket();
    if (ready <= 0) continue;
    const int fd = accept4(listening.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return Socket();
    }
    SendLinesAtOnce(fd);
    return Socket(fd);
  }
}

}  // namespace morventa
