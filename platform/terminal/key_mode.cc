#include "platform/terminal/key_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace morventa {
namespace {

// What a signal handler needs to put the terminal back.
struct SavedTerminal {
  int fd = -1;
  termios mode;
  const char* restore_sequence = nullptr;
  volatile sig_atomic_t on = 0;
};
SavedTerminal g_saved;

void OnFatalSignal(int sig) {
  LeaveKeyMode();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool EnterKeyMode(int fd, bool output_processing, const char* restore_sequence) {
  if (g_saved.on) return true;
  if (tcgetattr(fd, &g_saved.mode) != 0) return false;
  g_saved.fd = fd;
  g_saved.restore_sequence = restore_sequence;
  termios keys = g_saved.mode;
  keys.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  if (!output_processing) keys.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  keys.c_cflag |= CS8;
  keys.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &keys) != 0) return false;
  g_saved.on = 1;
  static const bool handlers = [] {
    std::atexit(LeaveKeyMode);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnFatalSignal;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
    return true;
  }();
  (void)handlers;
  return true;
}

void LeaveKeyMode() {
  if (!g_saved.on) return;
  g_saved.on = 0;
  tcsetattr(g_saved.fd, TCSAFLUSH, &g_saved.mode);
  if (g_saved.restore_sequence != nullptr) {
    const ssize_t ignored = write(g_saved.fd, g_saved.restore_sequence, std::strlen(g_saved.restore_sequence));
    (void)ignored;
  }
}

bool InKeyMode() { return g_saved.on != 0; }

}  // namespace morventa
