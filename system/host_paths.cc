#include "system/host_paths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/text_encoding.h"
#include "base/text_rules.h"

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

std::string FindIgnoringCase(const std::string& host_path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(host_path, error)) return host_path;
  const fs::path path(host_path);
  const std::string wanted = UpperText(ScriptName(path.filename().string()));
  if (wanted.empty()) return host_path;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::vector<std::string> matches;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (UpperText(ScriptName(name)) == wanted) matches.push_back(name);
  }
  if (matches.empty()) return host_path;
  std::sort(matches.begin(), matches.end());
  return (path.has_parent_path() ? (folder / matches.front()) : fs::path(matches.front())).string();
}

}  // namespace morventa
