#include "platform/clipboard.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/file_descriptor.h"
#include "platform/process.h"

namespace morventa {
namespace {

// A clipboard tool that does not answer within this time is given up on: the
// paste is empty, as when the clipboard cannot be opened.
constexpr std::chrono::milliseconds kToolTimeout{3000};
// More than any paste can use; a runaway owner is not read further.
constexpr size_t kMaxText = 16 * 1024 * 1024;

bool OnPath(const char* program, std::string_view search_path) {
  return !FindProgram(program, search_path.empty() ? "/usr/bin:/bin" : search_path).empty();
}

// Runs a clipboard tool with input on its standard input and gives what it
// wrote on its standard output, or nothing when it failed or did not end in
// time. Its error output goes nowhere. Tools that stay behind to serve the
// clipboard (xclip, wl-copy) fork away from the process we wait for.
std::optional<std::string> RunTool(const std::vector<std::string>& argv, std::string_view input,
                                   bool capture) {
  ProcessOptions options;
  options.input = ChildStream::kPipe;
  options.output = capture ? ChildStream::kPipe : ChildStream::kNull;
  Process tool;
  if (tool.Start(argv, options) != 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
  std::string out;
  // One that does not end in time is ended as tool goes.
  if (!tool.Communicate(input, &out, nullptr, kMaxText, deadline) || !tool.Wait(deadline)) {
    return std::nullopt;
  }
  if (tool.status() != 0) return std::nullopt;
  return out;
}

class ProcessClipboard : public Clipboard {
 public:
  bool PutText(std::string_view utf8) override {
    text_ = std::string(utf8);
    return true;
  }
  std::optional<std::string> GetText() override { return text_; }

 private:
  std::optional<std::string> text_;
};

// A clipboard served by a pair of programs: one reads the new text on its
// standard input, the other writes the current text on its standard output.
class ToolClipboard : public Clipboard {
 public:
  ToolClipboard(std::vector<std::string> put, std::vector<std::string> get)
      : put_(std::move(put)), get_(std::move(get)) {}

  bool PutText(std::string_view utf8) override { return RunTool(put_, utf8, false).has_value(); }

  std::optional<std::string> GetText() override { return RunTool(get_, {}, true); }

 private:
  std::vector<std::string> put_, get_;
};

bool ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  const socklen_t len =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  FileDescriptor s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return s.get() >= 0 && connect(s.get(), reinterpret_cast<sockaddr*>(&addr), len) == 0;
}

bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    FileDescriptor s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (s.get() < 0) continue;
    if (connect(s.get(), a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd pfd{s.get(), POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof error;
      ok = poll(&pfd, 1, 1000) == 1 &&
           getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  freeaddrinfo(found);
  return ok;
}

}  // namespace

std::unique_ptr<Clipboard> MakeProcessClipboard() { return std::make_unique<ProcessClipboard>(); }

std::unique_ptr<Clipboard> MakeX11Clipboard(std::string display_name) {
  std::vector<std::string> common = {"xclip", "-selection", "clipboard"};
  if (!display_name.empty()) {
    common.push_back("-display");
    common.push_back(display_name);
  }
  std::vector<std::string> put = common, get = common;
  put.push_back("-in");
  get.push_back("-out");
  return std::make_unique<ToolClipboard>(std::move(put), std::move(get));
}

std::unique_ptr<Clipboard> MakeWaylandClipboard() {
  return std::make_unique<ToolClipboard>(
      std::vector<std::string>{"wl-copy", "--type", "text/plain;charset=utf-8"},
      std::vector<std::string>{"wl-paste", "--no-newline", "--type", "text"});
}

bool X11DisplayAnswers(std::string_view display) {
  if (display.empty()) return false;
  if (display[0] == '/') return ConnectUnix(std::string(display.substr(0, display.rfind(':'))), false);
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string host(display.substr(0, colon));
  std::string_view rest = display.substr(colon + 1);
  int number = 0;
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 6) {
    number = number * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectUnix(path, true) || ConnectUnix(path, false);
  }
  return ConnectTcp(host, 6000 + number);
}

bool WaylandDisplayAnswers(std::string_view display, std::string_view runtime_dir) {
  if (display.empty()) return false;
  if (display[0] == '/') return ConnectUnix(std::string(display), false);
  if (runtime_dir.empty()) return false;
  return ConnectUnix(std::string(runtime_dir) + "/" + std::string(display), false);
}

std::unique_ptr<Clipboard> ChooseClipboard(const Displays& displays, std::string_view search_path) {
  if (WaylandDisplayAnswers(displays.wayland, displays.runtime_dir) &&
      OnPath("wl-copy", search_path) && OnPath("wl-paste", search_path))
    return MakeWaylandClipboard();
  if (!displays.x11.empty() && X11DisplayAnswers(displays.x11) && OnPath("xclip", search_path))
    return MakeX11Clipboard(displays.x11);
  return MakeProcessClipboard();
}

}  // namespace morventa
