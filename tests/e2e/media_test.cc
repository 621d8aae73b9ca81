// The multimedia commands in the real program: with a capture asked for, the
// tones and recordings land in it, media files and MIDI notes in streams of
// their own beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

std::string Le(uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xff);
  return bytes;
}

// frames of 16-bit stereo at 44,100 frames per second, all one level.
std::string WaveFile(uint32_t frames) {
  const std::string data(frames * 4, '\x10');
  const std::string format = Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(44100 * 4, 4) + Le(4, 2) + Le(16, 2);
  const std::string body = "WAVEfmt " + Le(16, 4) + format + "data" + Le(frames * 4, 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

uint32_t DataBytes(const std::string& wav) {
  if (wav.size() < 44) return 0;
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<uint8_t>(wav[40 + i]);
  return n;
}

TEST(Media, TonesAndMediaFilesAreHeardInTheCapture) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/musica.wav", WaveFile(4410));
  WriteFile(home + "/som.q",
            "alarme 440 100\n"
            "toca \"" + home + "/MUSICA.WAV\"\n"
            "mci r \"status musica mode\"\n"
            "midi inicia\n"
            "midi nl 1 69 100\n"
            "espera ms 200\n"
            "midi termina\n"
            "escreve \"fim\" r\n");
  const auto r = RunProgram({QUINTERA_BINARY, home + "/som.q"}, "",
                            {{"MORVENTA_CONSOLE", "plain"},
                             {"MORVENTA_AUDIO", "file:" + home + "/saida.wav"},
                             {"MORVENTA_VOICE", "off"},
                             {"HOME", home},
                             {"XDG_CONFIG_HOME", home + "/config"}},
                            home);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("fim"), std::string::npos) << r.out;
  // A tenth of a second of the tone, 16-bit mono at 44,100 samples a second.
  EXPECT_EQ(DataBytes(ReadFile(home + "/saida.wav")), 4410u * 2);
  EXPECT_EQ(DataBytes(ReadFile(home + "/saida.midia.wav")), 4410u * 4);
  // The notes, from the system's General MIDI font, in a stream of their own.
  EXPECT_GT(DataBytes(ReadFile(home + "/saida.notas.wav")), 44100u * 4 / 10);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
