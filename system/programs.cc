#include "system/programs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>

#include "base/text_encoding.h"
#include "base/text_rules.h"

namespace morventa {
namespace {

// The most one look at a stream takes.
constexpr size_t kMaxRead = 65535;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// How many bytes at the end of the text begin a UTF-8 character whose other
// bytes have not come yet.
size_t UnfinishedUtf8(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A process's state letter from /proc/PID/stat: the first one after the
// name, which is in parentheses and may hold any byte, ")" included.
char ProcessState(const std::string& stat_line) {
  const size_t close = stat_line.rfind(')');
  return close != std::string::npos && close + 2 < stat_line.size() ? stat_line[close + 2] : '?';
}

std::string ExecutablePath(const std::string& process_dir) {
  std::string path(4096, '\0');
  const ssize_t n = readlink((process_dir + "/exe").c_str(), path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  // A program replaced on the disk while it runs still runs under its name.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

}  // namespace

ProgramLine SplitProgramLine(std::string_view value) {
  value = TrimView(value);
  ProgramLine line;
  if (!value.empty() && value[0] == '"') {
    const size_t close = value.find('"', 1);
    if (close == std::string_view::npos) {
      line.program = value.substr(1);
    } else {
      line.program = value.substr(1, close - 1);
      line.parameters = TrimView(value.substr(close + 1));
    }
    return line;
  }
  const size_t blank = value.find(' ');
  line.program = value.substr(0, blank);
  if (blank != std::string_view::npos) line.parameters = value.substr(blank + 1);
  return line;
}

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> args;
  std::string arg;
  bool in_arg = false, quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    if (c == '"') {
      if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
        arg += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      in_arg = true;
    } else if (!quoted && IsBlank(c)) {
      if (in_arg) args.push_back(std::move(arg));
      arg.clear();
      in_arg = false;
    } else {
      arg += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(std::move(arg));
  return args;
}

int PipedChild::Start(const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.input = options.output = options.errors = ChildStream::kPipe;
  // Away from our terminal, as a program in a console of its own: it is
  // let run when it is replaced and when we end.
  options.detached = true;
  Process started;
  if (const int error = started.Start(argv, options)) return error;
  process_ = std::move(started);
  unfinished_[0].clear();
  unfinished_[1].clear();
  return 0;
}

ssize_t PipedChild::Write(std::string_view bytes) { return process_.WriteInput(bytes); }

std::string PipedChild::TakeStream(int stream) {
  std::string raw = std::move(unfinished_[stream]);
  unfinished_[stream].clear();
  const size_t held = raw.size();
  raw.resize(kMaxRead);
  const ssize_t n = stream == 0 ? process_.ReadOutput(raw.data() + held, kMaxRead - held)
                                : process_.ReadErrors(raw.data() + held, kMaxRead - held);
  raw.resize(held + static_cast<size_t>(std::max<ssize_t>(n, 0)));
  // At the end of the stream nothing more will finish a character.
  if (n != 0) {
    const size_t unfinished = UnfinishedUtf8(raw);
    unfinished_[stream] = raw.substr(raw.size() - unfinished);
    raw.resize(raw.size() - unfinished);
  }
  std::erase(raw, '\0');
  const std::string ansi = BoundaryToAnsi(raw);
  std::string text;
  text.reserve(ansi.size() + ansi.size() / 8);
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r')) text += '\r';
    text += ansi[i];
  }
  return text;
}

std::string PipedChild::TakeWaiting() {
  // A child that has ended is collected here, not left a zombie for the
  // rest of the run; what it wrote stays in the pipes.
  process_.Wait(std::chrono::steady_clock::now());
  const std::string output = TakeStream(0);
  const std::string errors = TakeStream(1);
  if (!output.empty()) return output + "\r\n" + errors + "\r\n";
  if (!errors.empty()) return errors + "\r\n";
  return {};
}

bool ProgramRunning(std::string_view ansi_name, const std::string& proc_dir) {
  const std::string wanted = UpperText(TrimView(ansi_name));
  if (wanted.empty()) return false;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(proc_dir.c_str()), closedir);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string process_dir = proc_dir + "/" + std::string(pid);
    // A zombie has ended, only not yet been collected; a process gone
    // meanwhile has no state at all.
    const char state = ProcessState(FirstLine(process_dir + "/stat"));
    if (state == 'Z' || state == 'X' || state == '?') continue;
    // Other users' programs hide their executable; their name (cut to 15
    // bytes) is still there.
    const std::string path = ExecutablePath(process_dir);
    const std::string file_name = path.substr(path.find_last_of('/') + 1);
    const std::string short_name = FirstLine(process_dir + "/comm");
    for (const std::string* name : {&path, &file_name, &short_name}) {
      if (!name->empty() && UpperText(BoundaryToAnsi(*name)) == wanted) return true;
    }
  }
  return false;
}

}  // namespace morventa
