#include "platform/desktop_launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

namespace morventa {
namespace {

// "scheme:" before anything else (http:, mailto:, file:), the scheme at least
// two characters long; "www." as the desktop's browsers take it.
bool IsAddress(std::string_view target) {
  if (target.starts_with("www.")) return true;
  size_t i = 0;
  while (i < target.size() && (std::isalnum(static_cast<unsigned char>(target[i])) || target[i] == '+' ||
                               target[i] == '-' || target[i] == '.')) {
    ++i;
  }
  return i >= 2 && i < target.size() && target[i] == ':' && std::isalpha(static_cast<unsigned char>(target[0]));
}

}  // namespace

bool DesktopLauncher::Start(const std::string& program, const std::vector<std::string>& args) {
  ReapEnded();
  if (program.empty()) return false;
  std::vector<std::string> argv{search_path_.empty() ? program : FindProgram(program, search_path_)};
  if (argv[0].empty()) return false;
  argv.insert(argv.end(), args.begin(), args.end());
  // Its standard streams on /dev/null: a program drawing on our terminal
  // would spoil the console's grid. Its own session: the terminal's signals
  // and our end do not reach it.
  ProcessOptions options;
  options.detached = true;
  Process started;
  if (started.Start(argv, options) != 0) return false;
  started_.push_back(std::move(started));
  return true;
}

bool DesktopLauncher::OpenWithDesktop(const std::string& target) { return Start("xdg-open", {target}); }

bool DesktopLauncher::Open(const std::string& target, const std::vector<std::string>& args) {
  if (Start(target, args)) return true;
  struct stat info;
  const bool exists = !target.empty() && stat(target.c_str(), &info) == 0;
  // A program in the current directory runs, as the desktop's shell runs
  // it; only once the search path has no program of that name.
  if (exists && target.find('/') == std::string::npos && S_ISREG(info.st_mode) &&
      access(target.c_str(), X_OK) == 0) {
    return Start("./" + target, args);
  }
  // The opener would only say that it found nothing, after we had reported
  // it as opened.
  if (!exists && !IsAddress(target)) return false;
  // xdg-open takes a bare www. address for a file name.
  return OpenWithDesktop(target.starts_with("www.") ? "http://" + target : target);
}

void DesktopLauncher::ReapEnded() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(started_, [now](Process& program) { return program.Wait(now); });
}

}  // namespace morventa
