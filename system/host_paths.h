// File and directory names between the script (Windows-1252) and Linux
// (UTF-8 names, "/" separators).
#pragma once

#include <string>
#include <string_view>

namespace morventa {

// The name a script gave, as the system call wants it: UTF-8, with a leading
// "~/" (or a lone "~") standing for the user's home directory home_dir (UTF-8).
std::string HostPath(std::string_view ansi_name, std::string_view home_dir);

// A name the system gave back (a directory entry, the current directory), as
// the script sees it.
std::string ScriptName(std::string_view host_name);

// A file name as the script's users mean it: their recordings were named on
// systems where case never mattered. The path itself when it exists; else the
// entry of its folder whose name differs from its last part only in case (the
// first such in name order); else the path unchanged, for the caller's open
// to fail on.
std::string FindIgnoringCase(const std::string& host_path);

}  // namespace morventa
