// Other programs as a script sees them: the program and parameters it names,
// the one program it talks to through pipes, and the programs running on the
// system. Texts are Windows-1252 on the script's side and UTF-8 towards
// Linux.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace morventa {

// A program and its parameters as a script writes them in one value: a
// program in double quotes may hold blanks ("/opt/meu programa/prog" a b),
// and without quotes it ends at the first blank.
struct ProgramLine {
  std::string program;
  std::string parameters;
};
ProgramLine SplitProgramLine(std::string_view value);

// Parameters as separate arguments, as a program's own start-up splits its
// command line: blanks separate them, double quotes group blanks into one
// ("a b" is one argument, "" an empty one) and are removed, and two double
// quotes inside quotes stand for one. No shell ever reads them.
std::vector<std::string> SplitParameters(std::string_view parameters);

// The program a script talks to through its standard input, output and
// error output. Only one exists at a time.
class PipedChild {
 public:
  // Starts argv (UTF-8; a program without "/" is looked for on the PATH)
  // with its three standard streams on pipes of ours: 0, or the errno why it
  // could not start. An earlier child is let go, not ended: its pipes close,
  // so it sees its input end, and it runs on as long as it likes, as it
  // would once this program ends.
  int Start(const std::vector<std::string>& argv);

  // Writes what the child's input takes now: the bytes written, or -1 with
  // errno (EAGAIN: the pipe is full; EPIPE: there is no child, or it has
  // gone).
  ssize_t Write(std::string_view bytes);

  // What the child has written and is waiting, without waiting for more (up
  // to 65,535 bytes of each stream): its output, CR LF, its error output and
  // CR LF; only the error output and CR LF when it wrote nothing else; empty
  // when both are quiet. Line ends become CR LF, UTF-8 becomes Windows-1252,
  // and NUL bytes, which no script text can carry, are left out.
  std::string TakeWaiting();

 private:
  // What one stream holds now, converted; empty when it holds nothing.
  std::string TakeStream(int stream);

  Process process_;
  // The start of a UTF-8 character whose other bytes are still in the pipe,
  // for output and error output.
  std::string unfinished_[2];
};

// Whether a process of the system runs this program: the name is the
// program's file name (any case, as the script compares names) or its whole
// path. Zombies, which have ended, do not count. proc_dir is where the
// system's processes are listed.
bool ProgramRunning(std::string_view ansi_name, const std::string& proc_dir = "/proc");

}  // namespace morventa
