#include "tests/support/translator_session.h"

#include <cstdio>

namespace morventa::testing {

std::vector<std::string> Spoken(const std::string& transcript) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < transcript.size()) {
    size_t end = transcript.find('\n', from);
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(from, end - from);
    if (line.rfind("fala: ", 0) == 0) lines.push_back(line.substr(6));
    from = end + 1;
  }
  return lines;
}

std::string ReadXClipboard(const std::string& display) {
  const std::string get = "xclip -display " + display + " -selection clipboard -out 2>/dev/null";
  FILE* p = popen(get.c_str(), "r");
  std::string text;
  char buf[4096];
  for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  if (p) pclose(p);
  return text;
}

bool PutXClipboard(const std::string& display, const std::string& text) {
  const std::string put = "xclip -display " + display + " -selection clipboard -in >/dev/null 2>&1";
  FILE* p = popen(put.c_str(), "w");
  if (!p) return false;
  fputs(text.c_str(), p);
  pclose(p);
  // xclip's child takes the selection a moment after it forks.
  for (int i = 0; i < 1000; ++i) {
    if (ReadXClipboard(display) == text) return true;
  }
  return false;
}

}  // namespace morventa::testing
