#include "tests/doubles/virtual_braille_display.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>

#include "tests/doubles/test_servers.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

// BrlAPI's TCP ports are 4101 and up, "host:N" naming 4101 + N.
constexpr int kBrlapiFirstPort = 4101;

std::string FindBrltty() {
  for (const char* path : {"/usr/sbin/brltty", "/sbin/brltty", "/usr/bin/brltty"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

// "1|12|14| " -> a, b, c and a blank cell.
std::vector<uint8_t> ParseCells(const std::string& quoted) {
  std::vector<uint8_t> cells;
  uint8_t cell = 0;
  for (char c : quoted) {
    if (c == '|') {
      cells.push_back(cell);
      cell = 0;
    } else if (c >= '1' && c <= '8') {
      cell |= static_cast<uint8_t>(1u << (c - '1'));
    }
  }
  cells.push_back(cell);
  return cells;
}

}  // namespace

VirtualBrailleDisplay::VirtualBrailleDisplay(int cells) : cell_count_(cells) {}

VirtualBrailleDisplay::~VirtualBrailleDisplay() { Stop(); }

bool VirtualBrailleDisplay::Start(std::string* why) {
  const std::string brltty = FindBrltty();
  if (brltty.empty()) {
    *why = "brltty is not installed";
    return false;
  }
  if (dir_.empty()) {
    dir_ = MakeTempDir();
    std::mt19937_64 random(std::random_device{}());
    std::ostringstream key;
    key << std::hex << random() << random();
    WriteFile(dir_ + "/brlapi.key", key.str());
    driver_port_ = UnusedPort();
    do api_port_ = UnusedPort(); while (api_port_ == driver_port_);
  }
  const std::vector<std::string> argv = {
      brltty, "-n", "-q", "-e", "-b", "vr", "-d", "server:127.0.0.1:" + std::to_string(driver_port_),
      "-x", "no", "-s", "no", "-f", "/dev/null", "-U", dir_, "-W", dir_, "-P", dir_ + "/brltty.pid",
      "--start-message=",
      "-A", "host=127.0.0.1:" + std::to_string(api_port_ - kBrlapiFirstPort) + ",auth=keyfile:" + dir_ +
                "/brlapi.key"};
  const pid_t pid = fork();
  if (pid == 0) {
    const int log = open((dir_ + "/brltty.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, 1);
    dup2(log, 2);
    ExecProgram(argv, {}, dir_);
  }
  pid_ = pid;
  // The driver listens for its display, then the server for programs.
  const int64_t deadline = NowMs() + 10000;
  while (socket_ < 0 && NowMs() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *why = "brltty ended at start: " + ReadFile(dir_ + "/brltty.log");
      return false;
    }
    socket_ = ConnectTo(driver_port_);
    if (socket_ < 0) usleep(20000);
  }
  if (socket_ < 0) {
    *why = "brltty's virtual display driver never listened";
    Stop();
    return false;
  }
  Press("cells " + std::to_string(cell_count_));
  reader_ = std::thread([this] { Reader(); });
  for (;;) {
    const int probe = ConnectTo(api_port_);
    if (probe >= 0) {
      close(probe);
      break;
    }
    if (NowMs() >= deadline) {
      *why = "brltty's BrlAPI server never listened";
      Stop();
      return false;
    }
    usleep(20000);
  }
  // The server may listen before the driver has taken the display's size: a
  // program connecting then would find a display of no cells. The first
  // cells BRLTTY shows say the display is online.
  if (!WaitForCells([](const std::vector<uint8_t>& c) { return !c.empty(); },
                    static_cast<int>(std::max<int64_t>(0, deadline - NowMs())))) {
    *why = "brltty never showed the virtual display anything";
    Stop();
    return false;
  }
  return true;
}

void VirtualBrailleDisplay::Stop() {
  if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const int64_t deadline = NowMs() + 5000;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (NowMs() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(10000);
    }
    pid_ = -1;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  cells_.clear();
}

std::map<std::string, std::string> VirtualBrailleDisplay::Environment() const {
  return {{"BRLAPI_HOST", "127.0.0.1:" + std::to_string(api_port_ - kBrlapiFirstPort)},
          {"BRLAPI_AUTH", "keyfile:" + dir_ + "/brlapi.key"}};
}

std::vector<uint8_t> VirtualBrailleDisplay::cells() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return cells_;
}

bool VirtualBrailleDisplay::WaitForCells(const std::function<bool(const std::vector<uint8_t>&)>& done,
                                         int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return done(cells_); });
}

bool VirtualBrailleDisplay::WaitForShown(const std::vector<uint8_t>& expected, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return std::find(shown_.begin(), shown_.end(), expected) != shown_.end();
  });
}

void VirtualBrailleDisplay::Forget() {
  const std::lock_guard<std::mutex> lock(mutex_);
  shown_.clear();
}

void VirtualBrailleDisplay::Press(const std::string& command) {
  // BRLTTY's virtual driver takes one command each time its socket becomes
  // readable: keys sent together would wait for the next. A hand is slower.
  const int64_t since = NowMs() - last_press_ms_;
  if (since < kPressGapMs) usleep(static_cast<useconds_t>((kPressGapMs - since) * 1000));
  last_press_ms_ = NowMs();
  const std::string line = command + "\n";
  (void)!send(socket_, line.data(), line.size(), MSG_NOSIGNAL);
}

std::vector<uint8_t> VirtualBrailleDisplay::Cells(const std::string& dots) const {
  std::vector<uint8_t> cells;
  std::istringstream words(dots);
  std::string word;
  while (words >> word) cells.push_back(word == "_" ? 0 : ParseCells(word).front());
  cells.resize(static_cast<size_t>(cell_count_), 0);
  return cells;
}

std::string VirtualBrailleDisplay::Describe(const std::vector<uint8_t>& cells) {
  std::string text;
  for (uint8_t cell : cells) {
    if (!text.empty()) text += ' ';
    if (cell == 0) text += '_';
    for (int dot = 0; dot < 8; ++dot) {
      if (cell & (1u << dot)) text += static_cast<char>('1' + dot);
    }
  }
  return text;
}

void VirtualBrailleDisplay::Reader() {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      // Braille "1|12|14| | ..."
      if (line.rfind("Braille ", 0) != 0) continue;
      const size_t open = line.find('"');
      const size_t close_at = line.rfind('"');
      if (open == std::string::npos || close_at <= open) continue;
      std::vector<uint8_t> cells = ParseCells(line.substr(open + 1, close_at - open - 1));
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        shown_.push_back(cells);
        cells_ = std::move(cells);
      }
      changed_.notify_all();
    }
  }
}

}  // namespace morventa::testing
