// Splitting a script file into the lines the store receives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "interpreter/script_loader.h"
#include "tests/support/run_program.h"

namespace morventa {
namespace {

struct SplitCase {
  const char* contents;
  std::vector<std::string> lines;  // Windows-1252
};

TEST(ScriptLoader, SplitScript) {
  const SplitCase cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\n  \nb", {"a", "", "  ", "b"}},  // blank lines kept, nothing trimmed
      {"a\rb\n", {"a\rb"}},                  // a lone CR is no line end
      {"escreve \"a\xC3\xA7\xC3\xA3o\"\n", {"escreve \"a\xE7\xE3o\""}},  // UTF-8
      {"escreve \"a\xE7\xE3o\"\n", {"escreve \"a\xE7\xE3o\""}},          // Windows-1252
      {"\xEF\xBB\xBF* coment\xC3\xA1rio\nfim", {"* coment\xE1rio", "fim"}},  // byte-order mark
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    std::string err;
    ASSERT_TRUE(SplitScript(c.contents, lines, &err)) << c.contents << ": " << err;
    EXPECT_EQ(lines, c.lines) << c.contents;
  }
}

TEST(ScriptLoader, RefusesMoreLinesThanTheStoreHolds) {
  std::vector<std::string> lines;
  std::string err;
  EXPECT_TRUE(SplitScript(std::string(5000, '\n'), lines, &err));
  EXPECT_EQ(lines.size(), 5000u);
  EXPECT_FALSE(SplitScript(std::string(5000, '\n') + "x", lines, &err));
  EXPECT_FALSE(err.empty());
}

// Only a regular file is a script: a directory is no empty script, a FIFO
// nobody writes to must not hold the program, and a device without end must
// not be read until memory runs out.
TEST(ScriptLoader, LoadsRegularFilesAndRefusesTheRest) {
  const std::string dir = testing::MakeTempDir();
  testing::WriteFile(dir + "/certo.q", "escreve \"a\"\nfim\n");
  ASSERT_EQ(mkfifo((dir + "/fila").c_str(), 0600), 0);
  // 5,000 lines, then a sparse gigabyte no one should read.
  {
    std::ofstream(dir + "/longo.q") << std::string(5000, '\n') << "x";
    std::filesystem::resize_file(dir + "/longo.q", 1LL << 30);
  }
  struct Case {
    std::string path;
    bool loads;
    const char* message;  // part of the refusal
  } cases[] = {
      {dir + "/certo.q", true, ""},
      {dir, false, "arquivo comum"},
      {dir + "/fila", false, "arquivo comum"},
      {"/dev/zero", false, "arquivo comum"},
      {dir + "/nada.q", false, "não foi possível abrir"},
      {dir + "/longo.q", false, "mais de 5000 linhas"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    std::string err;
    EXPECT_EQ(LoadScript(c.path, lines, &err), c.loads) << c.path;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morventa
