// A C stdio file that closes itself.
#pragma once

#include <cstdio>
#include <memory>

namespace morventa {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using StdioFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace morventa
