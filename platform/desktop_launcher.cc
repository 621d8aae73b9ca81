#include "platform/desktop_launcher.h"

#include <algorithm>
#include <chrono>

namespace morventa {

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

void DesktopLauncher::ReapEnded() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(started_, [now](Process& program) { return program.Wait(now); });
}

}  // namespace morventa
