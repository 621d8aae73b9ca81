// The records a user asks for (the speech transcript, the sound in a WAV
// file): when they cannot be written the program goes on and says so once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Records, AnUnwritableTranscriptOrSoundFileIsReportedOnceAndTheRunGoesOn) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/fala.q", "escreve \"um\"\nfala \"dois\"\nsoletra \"tres\"\n");
  const std::string missing = home + "/pasta que falta";
  const auto r = RunProgram({QUINTERA_BINARY, home + "/fala.q"}, "",
                            {{"MORVENTA_CONSOLE", "plain"},
                             {"MORVENTA_AUDIO", "file:" + missing + "/som.wav"},
                             {"MORVENTA_TRANSCRIPT", missing + "/fala.txt"},
                             {"HOME", home},
                             {"XDG_CONFIG_HOME", home + "/config"}},
                            home);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("um"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.err, "a transcrição da fala não pode ser gravada em " + missing + "/fala.txt"), 1u)
      << r.err;
  EXPECT_EQ(Count(r.err, "o som não pode ser gravado em " + missing + "/som.wav"), 1u) << r.err;
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
