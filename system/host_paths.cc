#include "system/host_paths.h"

#include "base/text_encoding.h"

namespace morventa {

std::string HostPath(std::string_view ansi_name, std::string_view home_dir) {
  std::string path = AnsiToUtf8(ansi_name);
  if (path == "~") return std::string(home_dir);
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
    std::string home(home_dir);
    if (!home.empty() && home.back() == '/') home.pop_back();
    path.replace(0, 1, home);
  }
  return path;
}

std::string ScriptName(std::string_view host_name) { return BoundaryToAnsi(host_name); }

}  // namespace morventa
