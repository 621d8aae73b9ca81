#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace morventa {
namespace {

volatile std::sig_atomic_t g_ending = 0;
// The self-pipe that wakes a poll() the signal would otherwise only
// interrupt before it started.
int g_wake[2] = {-1, -1};

void OnEndingSignal(int) {
  g_ending = 1;
  const int saved_errno = errno;
  const unsigned char byte = 1;
  ssize_t ignored = write(g_wake[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

}  // namespace

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void InstallProgramSignals() {
  IgnoreBrokenPipes();
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnEndingSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool EndingSignalled() { return g_ending != 0; }

int EndingSignalFd() { return g_wake[0]; }

}  // namespace morventa
