// Starts programs for the user the way the desktop opens a file or a link:
// detached from the console, in a session of their own, with nothing of the
// console's terminal, and without waiting for them. Texts are UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace morventa {

class DesktopLauncher {
 public:
  // search_path: a PATH value where programs named without a "/" are looked
  // for; empty, the PATH the program inherited.
  explicit DesktopLauncher(std::string search_path = {}) : search_path_(std::move(search_path)) {}
  DesktopLauncher(const DesktopLauncher&) = delete;
  DesktopLauncher& operator=(const DesktopLauncher&) = delete;

  // Starts program (looked up on the search path unless it holds a "/") with
  // the arguments, in the current directory. False when it could not be
  // started.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // Opens a file or an address with the program the desktop associates with
  // it (xdg-open).
  bool OpenWithDesktop(const std::string& target);
  // Opens what a script names, as the desktop's shell would: a program (on
  // the search path, named by its path, or else in the current directory)
  // runs with the arguments; an address, or a file or folder that exists,
  // goes to the desktop's opener without them. False when it is none of
  // these, or nothing could start.
  bool Open(const std::string& target, const std::vector<std::string>& args);

 private:
  // Collects the programs started earlier that have ended since.
  void ReapEnded();

  std::string search_path_;
  std::vector<Process> started_;
};

}  // namespace morventa
