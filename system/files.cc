#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "system/host_paths.h"

namespace morventa {
namespace {

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?[") != std::string_view::npos;
}

}  // namespace

// Opens an existing file (never a directory) for reading.
FileDescriptor OpenRegularForReading(const std::string& host_path, struct stat* st) {
  FileDescriptor fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok() || fstat(fd.get(), st) != 0 || S_ISDIR(st->st_mode)) return FileDescriptor();
  return fd;
}


// ---------------------------------------------------------------------------
// DirectorySearch

void DirectorySearch::Start(const std::string& host_pattern, bool directory_mode) {
  End();
  const size_t slash = host_pattern.rfind('/');
  std::string dir = slash == std::string::npos ? "." : host_pattern.substr(0, slash);
  if (slash == 0) dir = "/";
  std::string pattern = slash == std::string::npos ? host_pattern : host_pattern.substr(slash + 1);
  // Scripts written for Windows ask for every file as "*.*".
  if (pattern == "*.*") pattern = "*";
  if (pattern.empty() || pattern[0] == '.') return;

  const auto classify = [&](int dir_fd, const std::string& name) {
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) return;
    if (S_ISREG(st.st_mode) || (directory_mode && S_ISDIR(st.st_mode))) {
      entries_.push_back({name, S_ISDIR(st.st_mode)});
    }
  };
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(d, closedir);
  if (!HasWildcard(pattern)) {
    classify(dirfd(d), pattern);
    return;
  }
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name[0] == '.' || fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    classify(dirfd(d), name);
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

std::optional<DirectorySearch::Entry> DirectorySearch::Next() {
  if (next_ >= entries_.size()) {
    End();
    return std::nullopt;
  }
  return entries_[next_++];
}

void DirectorySearch::End() {
  entries_.clear();
  next_ = 0;
}

// ---------------------------------------------------------------------------
// Sizes

std::string ReadableSize(int64_t bytes, std::string_view decimal_point) {
  static constexpr const char* kUnits[] = {" B", "KB", " MB", "GB", " TB"};
  double size = static_cast<double>(bytes);
  size_t divisions = 0;
  while (size >= 1024) {
    size /= 1024;
    ++divisions;
  }
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", size);
  std::string text = digits;
  if (const size_t point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, decimal_point);
  }
  if (divisions < std::size(kUnits)) text += kUnits[divisions];
  return text;
}

std::string UserDecimalPoint() {
  // Asked of a locale object of its own: the program's C locale stays as it
  // is for everything else.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", nullptr);
  if (!user) return ".";
  std::string point = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  if (point.empty()) return ".";
  return ScriptName(point);
}

}  // namespace morventa
