#include "interpreter/script_loader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "interpreter/script_store.h"

namespace morventa {
namespace {

// No script line comes near this; a file that has one is no script.
constexpr size_t kMaxLineBytes = 64 * 1024 * 1024;

std::string TooManyLines() {
  return "o script tem mais de " + std::to_string(ScriptStore::kMaxLines) +
         " linhas, o máximo que o interpretador guarda";
}

}  // namespace

bool SplitScript(const std::string& contents, std::vector<std::string>& lines, std::string* err) {
  // Editors that save UTF-8 often put a byte-order mark in front; it is no
  // part of the first line.
  std::string_view body = contents;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  const std::string text = BoundaryToAnsi(body);
  lines.clear();
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    size_t cut = end;
    if (cut > from && text[cut - 1] == '\r') --cut;
    if (lines.size() == static_cast<size_t>(ScriptStore::kMaxLines)) {
      if (err) *err = TooManyLines();
      return false;
    }
    lines.push_back(text.substr(from, cut - from));
    from = last ? end : end + 1;
  }
  return true;
}

bool LoadScript(const std::string& path, std::vector<std::string>& lines, std::string* err) {
  const auto fail = [err](std::string message) {
    if (err) *err = std::move(message);
    return false;
  };
  // O_NONBLOCK: opening a FIFO nobody writes to must not hold the program;
  // only a regular file is a script.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return fail("não foi possível abrir o script: " + std::string(std::strerror(errno)));
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail("o script não é um arquivo comum");
  }
  // Reading stops at the first byte of a line the store could not hold, so a
  // huge file costs no more than the lines it may have.
  std::string contents;
  size_t line_ends = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ReadSome(fd.get(), buffer, sizeof buffer);
    if (n < 0) return fail("não foi possível ler o script: " + std::string(std::strerror(errno)));
    if (n == 0) break;
    std::string_view chunk(buffer, static_cast<size_t>(n));
    while (!chunk.empty() && line_ends < static_cast<size_t>(ScriptStore::kMaxLines)) {
      const size_t end = chunk.find('\n');
      const size_t take = end == std::string_view::npos ? chunk.size() : end + 1;
      contents.append(chunk.substr(0, take));
      chunk.remove_prefix(take);
      if (end != std::string_view::npos) ++line_ends;
    }
    if (!chunk.empty()) return fail(TooManyLines());
    const size_t last_end = contents.rfind('\n');
    const size_t open_line = last_end == std::string::npos ? contents.size() : contents.size() - last_end - 1;
    if (open_line > kMaxLineBytes) {
      return fail("o script tem uma linha longa demais");
    }
  }
  return SplitScript(contents, lines, err);
}

}  // namespace morventa
