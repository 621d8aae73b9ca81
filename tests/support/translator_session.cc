#include "tests/support/translator_session.h"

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

}  // namespace morventa::testing
