// download_bench [--runs N] [--megabytes M] [--serve]: TRAZDAREDE against
// curl on the same server. A server of ours on 127.0.0.1 answers every GET
// with M megabytes (default 100) from memory, over plain HTTP and over TLS
// (its certificate from an authority made for the run); quintera fetches
// them with a one-line script and `curl -s -o` fetches them alike, in turn,
// N times each (default 5). For each it prints the median wall time, the
// ratio quintera / curl of the medians, and the largest peak resident
// memory. With --serve it prints the two URLs and the commands, serves
// until killed, and times nothing, for a timing tool of one's own.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/doubles/test_servers.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace morventa::testing;

namespace {

struct Measure {
  double wall_s = 0;
  long peak_kb = 0;
  bool ok = false;
};

// Runs the program to its end; its wall time and peak resident memory.
Measure Time(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& cwd) {
  Measure m;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) ExecProgram(argv, env, cwd);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return m;
  m.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  size_t megabytes = 100;
  bool serve = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--megabytes") && i + 1 < argc) megabytes = std::strtoul(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--serve")) serve = true;
    else {
      std::fprintf(stderr, "uso: download_bench [--runs N] [--megabytes M] [--serve]\n");
      return 2;
    }
  }
  const std::string home = MakeTempDir();
  TestAuthority authority;
  authority.WriteCertificate(home + "/ca.pem");
  WriteFile(home + "/config/Orbela/Orbela.ini", "");
  const Credentials credentials = authority.Issue({"127.0.0.1"});
  // The servers and their data live in a process of their own: a program
  // started from this one would otherwise count this one's memory, the
  // file's megabytes among it, as its own peak.
  int ports_pipe[2];
  if (pipe(ports_pipe) != 0) return 1;
  const pid_t server_pid = fork();
  if (server_pid == 0) {
    std::string body(megabytes * 1024 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    const auto answer = [&](ServerPeer& peer) {
      peer.ReadHead();
      if (peer.Send(head)) peer.Send(body);
    };
    TestServer plain(answer);
    TestServer tls(answer, credentials);
    const int ports[2] = {plain.port(), tls.port()};
    if (write(ports_pipe[1], ports, sizeof ports) != sizeof ports) _exit(1);
    // Serves until the bench ends it.
    for (;;) pause();
  }
  close(ports_pipe[1]);
  int ports[2] = {0, 0};
  if (server_pid < 0 || read(ports_pipe[0], ports, sizeof ports) != sizeof ports) return 1;
  const size_t body_size = megabytes * 1024 * 1024;
  const auto stop_server = [&] {
    kill(server_pid, SIGTERM);
    waitpid(server_pid, nullptr, 0);
    fs::remove_all(home);
  };
  const std::map<std::string, std::string> env = {{"MORVENTA_CONSOLE", "plain"},
                                                  {"MORVENTA_AUDIO", "null"},
                                                  {"HOME", home},
                                                  {"XDG_CONFIG_HOME", home + "/config"},
                                                  {"SSL_CERT_FILE", home + "/ca.pem"}};
  struct Kind {
    const char* name;
    std::string url;
  } kinds[] = {{"http", "http://127.0.0.1:" + std::to_string(ports[0]) + "/dados.bin"},
               {"https", "https://127.0.0.1:" + std::to_string(ports[1]) + "/dados.bin"}};
  for (const auto& k : kinds) {
    WriteFile(home + "/" + k.name + ".q",
              "remove \"quintera.bin\" &\ntrazdarede \"" + k.url + "\" \"quintera.bin\" \"0\" \"bench\" \"\" r\n");
  }
  const auto quintera = [&](const Kind& k) {
    return std::vector<std::string>{QUINTERA_BINARY, home + "/" + k.name + ".q"};
  };
  const auto curl = [&](const Kind& k) {
    return std::vector<std::string>{"/usr/bin/curl", "-s", "--cacert", home + "/ca.pem", "-o", home + "/curl.bin",
                                    k.url};
  };
  if (serve) {
    for (const auto& k : kinds) {
      std::printf("%s: %s\n  quintera: cd %s && env", k.name, k.url.c_str(), home.c_str());
      for (const auto& [name, value] : env) std::printf(" %s=%s", name.c_str(), value.c_str());
      std::printf(" %s %s/%s.q\n  curl: /usr/bin/curl -s --cacert %s/ca.pem -o %s/curl.bin %s\n", QUINTERA_BINARY,
                  home.c_str(), k.name, home.c_str(), home.c_str(), k.url.c_str());
    }
    std::fflush(stdout);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    int signal_number = 0;
    sigwait(&signals, &signal_number);
    stop_server();
    return 0;
  }
  std::printf("%zu MB, %d runs each, in turn; median wall time, largest peak RSS\n", megabytes, runs);
  std::printf("%-6s %12s %12s %8s %14s %14s\n", "", "quintera", "curl", "ratio", "quintera RSS", "curl RSS");
  for (const auto& k : kinds) {
    std::vector<double> ours, theirs;
    long our_peak = 0, their_peak = 0;
    for (int i = 0; i < runs; ++i) {
      const Measure q = Time(quintera(k), env, home);
      const Measure c = Time(curl(k), env, home);
      if (!q.ok || !c.ok || fs::file_size(home + "/quintera.bin") != body_size) {
        std::fprintf(stderr, "%s: a download failed (quintera %d, curl %d)\n", k.name, q.ok, c.ok);
        stop_server();
        return 1;
      }
      ours.push_back(q.wall_s);
      theirs.push_back(c.wall_s);
      our_peak = std::max(our_peak, q.peak_kb);
      their_peak = std::max(their_peak, c.peak_kb);
    }
    std::printf("%-6s %10.3f s %10.3f s %8.2f %11ld KB %11ld KB\n", k.name, Median(ours), Median(theirs),
                Median(ours) / Median(theirs), our_peak, their_peak);
  }
  stop_server();
  return 0;
}
