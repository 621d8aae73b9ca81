// The file and directory commands: REMOVE, RENOMEIA, REPLICA, DIR, BUSCA,
// EXISTE, TAMARQ and HTAMARQ.
#include "commands/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "system/files.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

// A name that must be the last argument of its line.
bool TakeLastName(Runtime& rt, std::string_view& args, std::string& name) {
  return EvaluateValue(rt, args, name) && args.empty();
}

bool RemoveCommand(Runtime& rt, std::string_view args) {
  const bool quiet = TakeQuietSuffix(args);
  std::string name;
  if (!EvaluateValue(rt, args, name) || name.empty()) return false;
  if (::unlink(rt.HostPath(name).c_str()) == 0 || quiet) return true;
  rt.WriteLineSpoken("Erro no apagamento do arquivo " + name);
  return false;
}

bool RenomeiaCommand(Runtime& rt, std::string_view args) {
  const bool quiet = TakeQuietSuffix(args);
  std::string from, to;
  if (!EvaluateValue(rt, args, from) || !TakeLastName(rt, args, to)) return false;
  const std::string host_from = rt.HostPath(from), host_to = rt.HostPath(to);
  // A rename never replaces a file that is already there.
  int result = renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    // A file system that cannot promise it: look first.
    struct stat st;
    result = lstat(host_to.c_str(), &st) == 0 ? -1 : ::rename(host_from.c_str(), host_to.c_str());
  }
  return result == 0 || quiet;
}

bool ReplicaCommand(Runtime& rt, std::string_view args) {
  const bool quiet = TakeQuietSuffix(args);
  std::string source, destination;
  if (!EvaluateValue(rt, args, source) || !TakeLastName(rt, args, destination)) return false;
  struct stat source_st;
  const FileDescriptor in = OpenRegularForReading(rt.HostPath(source), &source_st);
  if (!in.ok()) return quiet;
  const std::string host_destination = rt.HostPath(destination);
  // Truncating the source itself would lose it before a byte is copied.
  struct stat destination_st;
  if (stat(host_destination.c_str(), &destination_st) == 0 &&
      destination_st.st_dev == source_st.st_dev && destination_st.st_ino == source_st.st_ino) {
    return quiet;
  }
  const FileDescriptor out(::open(host_destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!out.ok()) return quiet;
  std::vector<char> buffer(30000);
  for (;;) {
    const ssize_t n = ReadSome(in.get(), buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (quiet) return true;
      rt.WriteLineSpoken("Erro no processamento de arquivo " + source);
      return false;
    }
    if (!WriteAll(out.get(), std::string_view(buffer.data(), static_cast<size_t>(n)))) {
      if (quiet) return true;
      rt.WriteLineSpoken("Erro na escrita de arquivo " + destination);
      return false;
    }
  }
}

bool DirCommand(Runtime& rt, std::string_view args) {
  enum class Action { kCreate, kRemove, kChange };
  static constexpr struct {
    std::string_view word;
    Action action;
  } kActions[] = {{"CRIA ", Action::kCreate}, {"REMOVE ", Action::kRemove}, {"TROCA ", Action::kChange}};
  const bool quiet = TakeQuietSuffix(args);
  const auto* chosen = std::find_if(std::begin(kActions), std::end(kActions),
                                    [&](const auto& a) { return StartsWithUpper(args, a.word); });
  if (chosen == std::end(kActions)) return false;
  args.remove_prefix(args.find(' '));
  std::string name;
  if (!TakeLastName(rt, args, name)) return false;
  const std::string path = rt.HostPath(name);
  int result = -1;
  switch (chosen->action) {
    case Action::kCreate: result = ::mkdir(path.c_str(), 0777); break;
    case Action::kRemove: result = ::rmdir(path.c_str()); break;
    case Action::kChange: result = ::chdir(path.c_str()); break;
  }
  if (result == 0 || quiet) return true;
  rt.WriteLineSpoken(Ansi("Erro no processamento do diretório ") + name);
  return false;
}

bool BuscaCommand(Runtime& rt, std::string_view args) {
  const auto slot = TakeVariable(rt, args);
  if (!slot || args.empty()) return false;
  const bool directory_mode = StartsWithUpper(args, "DIR");
  if (directory_mode) args = TrimView(args.substr(std::min<size_t>(4, args.size())));
  std::string& variable = rt.interp.variables.Slot(*slot);
  if (StartsWithUpper(args, "FIM")) {
    rt.search.End();
    return true;
  }
  if (StartsWithUpper(args, "PROXIMO") || StartsWithUpper(args, "PR\xD3XIMO")) {
    if (!TrimView(args.substr(7)).empty()) return false;
    variable.clear();
    while (const auto entry = rt.search.Next()) {
      if (entry->directory == directory_mode) {
        variable = Trim(ScriptName(entry->name));
        break;
      }
    }
    return true;
  }
  if (!args.empty()) {
    std::string pattern;
    if (!TakeLastName(rt, args, pattern)) return false;
    rt.search.Start(rt.HostPath(pattern), directory_mode);
    const auto first = rt.search.Next();
    variable = first ? Trim(ScriptName(first->name)) : std::string();
    return true;
  }
  std::string cwd(4096, '\0');
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return false;
    cwd.resize(cwd.size() * 2);
  }
  variable = Trim(ScriptName(cwd.c_str()));
  return true;
}

// EXISTE v [DIR] name: "1" when name is a file (a folder with DIR), "0"
// otherwise. The name is taken as it stands, where BUSCA reads a pattern in
// it: "carta [1].txt" is only a file name.
bool ExisteCommand(Runtime& rt, std::string_view args) {
  const auto slot = TakeVariable(rt, args);
  if (!slot || args.empty()) return false;
  const bool directory = StartsWithUpper(args, "DIR ");
  if (directory) args = TrimView(args.substr(4));
  std::string name;
  if (!TakeLastName(rt, args, name)) return false;
  struct stat st;
  const bool found = !name.empty() && ::stat(rt.HostPath(name).c_str(), &st) == 0 &&
                     (directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
  rt.interp.variables.Slot(*slot) = found ? "1" : "0";
  return true;
}

// TAMARQ and HTAMARQ: the size of a file the program can open.
std::optional<int64_t> FileSize(Runtime& rt, std::string_view& args, std::optional<int>& slot) {
  std::string name;
  if (!EvaluateValue(rt, args, name)) return std::nullopt;
  slot = TakeVariable(rt, args);
  if (!slot) return std::nullopt;
  struct stat st;
  if (!OpenRegularForReading(rt.HostPath(name), &st).ok()) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

bool TamarqCommand(Runtime& rt, std::string_view args) {
  std::optional<int> slot;
  const auto size = FileSize(rt, args, slot);
  if (!size) return false;
  rt.interp.variables.Slot(*slot) = DecimalText(*size);
  return true;
}

bool HtamarqCommand(Runtime& rt, std::string_view args) {
  std::optional<int> slot;
  const auto size = FileSize(rt, args, slot);
  if (!size) return false;
  rt.interp.variables.Slot(*slot) = ReadableSize(*size, UserDecimalPoint());
  return true;
}

// Keywords with accents are Windows-1252.
constexpr Command kCommandRows[] = {
    {"REMOVE", RemoveCommand},
    {"RENOMEIA", RenomeiaCommand},
    {"REPLICA", ReplicaCommand},
    {"DIR", DirCommand},
    {"BUSCA", BuscaCommand},
    {"EXISTE", ExisteCommand},
    {"TAMARQ", TamarqCommand},
    {"HTAMARQ", HtamarqCommand},
};

}  // namespace

std::span<const Command> FileCommands() { return kCommandRows; }

}  // namespace morventa
