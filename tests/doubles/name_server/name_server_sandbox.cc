// Runs a program in a network of its own whose name server is ours: names
// under "mudo." are never answered (a name server that went away), names
// under "inexistente." do not exist, and every other name is 127.0.0.1, where
// a TCP server greets each client with one line and closes. Every name asked
// for is written to LOG, a line each, before it is answered.
//
//   name_server_sandbox PORT GREETING LOG PROGRAM [ARGS...]
//   name_server_sandbox --probe
//
// The program is run in place of this one (same process), so a signal sent to
// the process started reaches it. Without user namespaces the sandbox cannot
// be made: it exits with kUnavailable before running anything.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kUnavailable = 77;

bool WriteText(const std::string& path, std::string_view text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// Root of a user namespace of our own, with a mount and a network namespace
// where nothing outside can be reached or changed.
bool EnterNamespaces() {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  WriteText("/proc/self/setgroups", "deny");
  if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return false;
  if (!WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return false;
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool LoopbackUp() {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
  close(s);
  return ok;
}

// Puts a file of ours, with the given text, over a system file.
bool Replace(const char* system_file, std::string_view text) {
  char path[] = "/tmp/name-server-sandbox-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  const bool ok = written && mount(path, system_file, nullptr, MS_BIND, nullptr) == 0;
  unlink(path);  // the mount keeps it
  return ok;
}

int Bound(int type, uint16_t port) {
  const int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("name_server_sandbox: bind");
    std::exit(kUnavailable);
  }
  if (type == SOCK_STREAM) listen(s, 8);
  return s;
}

// The question's name as dotted text, and where the question ends; empty
// when the query is malformed.
std::string QuestionName(const unsigned char* q, size_t size, size_t* end) {
  std::string name;
  size_t at = 12;
  while (at < size && q[at] != 0) {
    const size_t length = q[at];
    if (length > 63 || at + 1 + length > size) return "";
    if (!name.empty()) name += '.';
    name.append(reinterpret_cast<const char*>(q + at + 1), length);
    at += 1 + length;
  }
  if (at + 5 > size) return "";
  *end = at + 5;  // the root label, the type and the class
  return name;
}

void Answer(int udp, FILE* log) {
  unsigned char q[512];
  sockaddr_in from{};
  socklen_t from_size = sizeof from;
  const ssize_t n = recvfrom(udp, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
  if (n < 12) return;
  size_t end = 0;
  const std::string name = QuestionName(q, static_cast<size_t>(n), &end);
  std::fprintf(log, "%s\n", name.c_str());
  std::fflush(log);
  if (name.empty() || name.rfind("mudo.", 0) == 0) return;
  const bool type_a = q[end - 4] == 0 && q[end - 3] == 1;
  const bool exists = name.rfind("inexistente.", 0) != 0;
  std::string reply(reinterpret_cast<const char*>(q), end);
  reply[2] = static_cast<char>(0x84 | (q[2] & 0x01));  // a reply, authoritative, RD echoed
  reply[3] = static_cast<char>(exists ? 0x00 : 0x03);  // NXDOMAIN
  reply[6] = 0;
  reply[7] = static_cast<char>(exists && type_a ? 1 : 0);
  reply[8] = reply[9] = reply[10] = reply[11] = 0;
  if (exists && type_a) {
    static const unsigned char kRecord[] = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
    reply.append(reinterpret_cast<const char*>(kRecord), sizeof kRecord);
  }
  sendto(udp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_size);
}

void Greet(int listening, const std::string& greeting) {
  const int client = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  const std::string line = greeting + "\r\n";
  (void)!write(client, line.data(), line.size());
  close(client);
}

[[noreturn]] void Serve(int udp, int tcp, const std::string& greeting, const char* log_path,
                        pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  FILE* log = std::fopen(log_path, "a");
  if (!log) _exit(1);
  for (;;) {
    pollfd fds[2] = {{udp, POLLIN, 0}, {tcp, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) Answer(udp, log);
    if (fds[1].revents & POLLIN) Greet(tcp, greeting);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool probe = argc == 2 && std::strcmp(argv[1], "--probe") == 0;
  if (!probe && argc < 5) {
    std::fprintf(stderr, "uso: name_server_sandbox PORTA SAUDACAO REGISTRO PROGRAMA [ARGS...]\n");
    return 2;
  }
  // A silent server is waited for as long as the resolver ever waits.
  if (!EnterNamespaces() || !LoopbackUp() ||
      !Replace("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n") ||
      !Replace("/etc/nsswitch.conf", "hosts: dns\n")) {
    return kUnavailable;
  }
  if (probe) return 0;
  const int udp = Bound(SOCK_DGRAM, 53);
  const int tcp = Bound(SOCK_STREAM, static_cast<uint16_t>(std::atoi(argv[1])));
  const pid_t parent = getpid();
  const pid_t server = fork();
  if (server < 0) return kUnavailable;
  if (server == 0) Serve(udp, tcp, argv[2], argv[3], parent);
  close(udp);
  close(tcp);
  execv(argv[4], argv + 4);
  std::perror("name_server_sandbox: execv");
  return 127;
}
