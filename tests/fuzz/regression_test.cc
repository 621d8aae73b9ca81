// Every input a fuzzer ever crashed us with (tests/fuzz/regressions/<target>/)
// and every seed (tests/fuzz/corpus/<target>/) goes through its fuzz target
// again, in the ordinary build and under the sanitizers. A target aborts on a
// broken invariant, so passing means the input runs clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/targets.h"

namespace morventa::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  void (*run)(std::string_view bytes);
};

constexpr Target kTargets[] = {
    {"execute_line", [](std::string_view bytes) { ExecuteLineInput(bytes); }},
    {"script_loader", ScriptLoaderInput},
    {"key_decoder", KeyDecoderInput},
    {"bmp_picture", [](std::string_view bytes) { BmpPictureInput(bytes); }},
    {"jpeg_picture", [](std::string_view bytes) { JpegPictureInput(bytes); }},
    {"wave_file", [](std::string_view bytes) { WaveFileInput(bytes); }},
    {"config", [](std::string_view bytes) { ConfigInput(bytes); }},
    {"socket_lines", [](std::string_view bytes) { SocketLinesInput(bytes); }},
    {"http_download", [](std::string_view bytes) { HttpDownloadInput(bytes); }},
    {"voice_rules", [](std::string_view bytes) { VoiceRulesInput(bytes); }},
    {"marel_words", [](std::string_view bytes) { MarelWordsInput(bytes); }},
    {"marel_text", [](std::string_view bytes) { MarelTextInput(bytes); }},
    {"marel_prosody", [](std::string_view bytes) { MarelProsodyInput(bytes); }},
};

std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"regressions", "corpus"}) {
    const fs::path dir = fs::path(FUZZ_DIR) / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, RunClean) {
  const auto files = Inputs(GetParam().name);
  EXPECT_FALSE(files.empty()) << "no seeds for " << GetParam().name;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    GetParam().run(Contents(file));
  }
}

// The download target must reach the body through the real reading of the
// status, the headers and the chunks: its seeds end as a server's answers say.
TEST(FuzzTargets, HttpDownloadReadsTheSeedsAnswers) {
  const struct {
    const char* seed;
    const char* said;
  } cases[] = {
      {"com_tamanho", "feito\n"},
      {"em_pedacos", "feito\n"},
      {"retomada", "Retomando download\nfeito\n"},
      {"redireciona", "feito\n"},
      {"texto", "feito\n"},
      {"nao_encontrado", "Erro http404: P\xE1gina n\xE3o encontrada.\nfalhou\n"},
      {"estado_invalido", "Resposta inv\xE1lida do servidor.\nfalhou\n"},
      {"pedaco_invalido", "Resposta inv\xE1lida do servidor.\nfalhou\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpDownloadInput(Contents(fs::path(FUZZ_DIR) / "corpus/http_download" / c.seed)), c.said) << c.seed;
  }
}

// A target that stopped before the script's first line would pass every
// input and find nothing: the seeds must really run.
TEST(FuzzTargets, ExecuteLineRunsTheScript) {
  const std::string written = ExecuteLineInput(Contents(fs::path(FUZZ_DIR) / "corpus/execute_line/repete"));
  EXPECT_NE(written.find("A soma \xE9 15"), std::string::npos) << written;
}

// Likewise a reader that refused its seeds would only ever see the refusal.
TEST(FuzzTargets, FileReadersTakeTheirSeeds) {
  for (const auto& entry : fs::directory_iterator(fs::path(FUZZ_DIR) / "corpus/bmp_picture")) {
    EXPECT_TRUE(BmpPictureInput(Contents(entry.path()))) << entry.path();
  }
  for (const auto& entry : fs::directory_iterator(fs::path(FUZZ_DIR) / "corpus/jpeg_picture")) {
    EXPECT_TRUE(JpegPictureInput(Contents(entry.path()))) << entry.path();
  }
  for (const auto& entry : fs::directory_iterator(fs::path(FUZZ_DIR) / "corpus/wave_file")) {
    EXPECT_GT(WaveFileInput(Contents(entry.path())), 0u) << entry.path();
  }
  const std::string read = ConfigInput(Contents(fs::path(FUZZ_DIR) / "corpus/config/completo.ini"));
  EXPECT_NE(read.find("TRADUTOR VELOCIDADE=2\n"), std::string::npos) << read;
  EXPECT_NE(read.find("/orbela/letras\n"), std::string::npos) << read;
  EXPECT_NE(read.find("VIDEO TABCORES=0,4,2,6,1,5,3,7,8,12,10,14,9,13,11,15,\n"), std::string::npos) << read;
}

// The prosody target speaks with the shipped file and its own.
TEST(FuzzTargets, MarelProsodyTimesItsSeeds) {
  const std::string spoken = MarelProsodyInput(Contents(fs::path(FUZZ_DIR) / "corpus/marel_prosody/texto_e_fonemas"));
  EXPECT_NE(spoken.find(";Quem\n"), std::string::npos) << spoken;
  EXPECT_NE(spoken.find("\n;casa\n"), std::string::npos) << spoken;
  const std::string own = MarelProsodyInput(Contents(fs::path(FUZZ_DIR) / "corpus/marel_prosody/extremos_ansi"));
  EXPECT_NE(own.find(";gato\n"), std::string::npos) << own;
}

INSTANTIATE_TEST_SUITE_P(AllTargets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morventa::fuzz
