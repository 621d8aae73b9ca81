// The speech service over the voice data the build records: what it says,
// and a key that silences it at once and stays for the reader.
#include "speech/speech_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

#include "platform/audio/audio_output.h"
#include "system/config.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

std::string VoiceIni() {
  return std::string("[TRADUTOR]\nDIRLETRAS=") + MORVENTA_SOUND_DIR + "/letras\nDIRDIFONES=" +
         MORVENTA_SOUND_DIR + "/difones\n";
}

class SpeechServiceTest : public ::testing::Test {
 protected:
  SpeechServiceTest()
      : out_dir_(MakeEmptyDir()),
        t_({}, VoiceIni(), MakeFileAudioOutput(out_dir_ + "/out.wav"),
           Transcript(out_dir_ + "/transcript")) {
    t_.rt().speech.StartSpeech(0, "");
  }
  ~SpeechServiceTest() override { std::filesystem::remove_all(out_dir_); }

  std::string Transcribed() { return ReadAll(out_dir_ + "/transcript"); }
  size_t SamplesPlayed() {
    const std::string wav = ReadAll(out_dir_ + "/out.wav");
    return wav.size() > 44 ? wav.size() - 44 : 0;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string out_dir_;
  TestRuntime t_;
};

TEST_F(SpeechServiceTest, WordsNumbersAndSignsAllSound) {
  SpeechService& speech = t_.rt().speech;
  speech.SpeakText(Ansi("casa 12, fim."));
  EXPECT_EQ(Transcribed(),
            "fala: casa 12, fim.\nsom: _doze\nletra: 44\nletra: 46\n");
  // About a second of speech at 11025 samples a second: words, the number
  // and the two signs with their pauses.
  EXPECT_GT(SamplesPlayed(), 5000u);
}

TEST_F(SpeechServiceTest, ATextOfControlCharactersSaysWhatTheyAre) {
  struct Case {
    const char* text;
    const char* transcript;
    bool sounds;
  };
  const Case cases[] = {
      {"\t", "fala: \t\nsom: _FON9\n", true},
      {"\f", "fala: \f\nletra: 12\n", true},
      {" \t\f\x01 ", "fala:  \t\f\x01 \nsom: _FON9\nletra: 12\n", true},
      // Blanks and line ends alone say nothing and note nothing.
      {" \r\n ", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t noted = Transcribed().size();
    const size_t played = SamplesPlayed();
    t_.rt().speech.SpeakText(c.text);
    EXPECT_EQ(Transcribed().substr(noted), c.transcript);
    EXPECT_EQ(SamplesPlayed() > played, c.sounds);
  }
}

TEST_F(SpeechServiceTest, APendingKeyStopsSpeechAndStaysQueued) {
  SpeechService& speech = t_.rt().speech;
  t_.Type("x");
  speech.SpeakText(Ansi("uma frase longa 1 2 3 com números e sinais!!!"));
  EXPECT_EQ(Transcribed(), "fala: uma frase longa 1 2 3 com números e sinais!!!\n");
  EXPECT_EQ(SamplesPlayed(), 0u);
  ASSERT_TRUE(t_.rt().console.KeyPending());
  EXPECT_EQ(t_.rt().console.TakeKey(), 'x');
}

TEST_F(SpeechServiceTest, ReadKeySpokenSpeaksTheKey) {
  t_.Type("a");
  EXPECT_EQ(t_.rt().speech.ReadKeySpoken(), 'a');
  EXPECT_EQ(Transcribed(), "letra: 97\n");
  EXPECT_GT(SamplesPlayed(), 0u);
}

// The stretches of silence of at least min_ms between the first and the
// last sound of 8-bit samples.
int SilencesBetweenSounds(std::string_view samples, int min_ms) {
  const size_t min_run = static_cast<size_t>(11025 * min_ms / 1000);
  const auto quiet = [](char c) { return std::abs(static_cast<unsigned char>(c) - 128) <= 2; };
  const size_t first = std::find_if_not(samples.begin(), samples.end(), quiet) - samples.begin();
  int silences = 0;
  size_t run = 0;
  for (size_t i = first; i < samples.size(); ++i) {
    if (quiet(samples[i])) {
      ++run;
    } else {
      if (run >= min_run) ++silences;
      run = 0;
    }
  }
  return silences;
}

TEST(SpeechSpeeds, WithNoSettingsEachLevelIsFasterAndPartsItsWords) {
  // No [SINTETIZADOR] keys: the built-in levels must still make the words of
  // a sentence stand apart, and each level must speak faster than the one
  // below.
  const std::string sentence = Ansi("os livros dos meninos estão no armário");
  size_t slower = std::numeric_limits<size_t>::max();
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string dir = MakeEmptyDir();
    {
      TestRuntime t({}, VoiceIni(), MakeFileAudioOutput(dir + "/out.wav"));
      t.rt().speech.StartSpeech(level, "");
      t.rt().speech.SpeakText(sentence);
    }
    std::ifstream in(dir + "/out.wav", std::ios::binary);
    const std::string wav(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove_all(dir);
    ASSERT_GT(wav.size(), 44u);
    const std::string_view samples = std::string_view(wav).substr(44);
    EXPECT_LT(samples.size(), slower);
    slower = samples.size();
    // Seven words, six gaps a listener hears (30 ms and more).
    EXPECT_EQ(SilencesBetweenSounds(samples, 30), 6);
  }
}

TEST(SpeechSpeeds, AKeyTheUserSetsWinsAndTheOthersKeepTheirBuiltInValues) {
  TestRuntime t({}, VoiceIni() +
                        "[SINTETIZADOR]\nCORTEFON3=0\nINTERPAL3=2500\nPAUSAPONTO3=700\n"
                        "CORTAFALA3=S\nSOBRAFON3=muito\n");
  t.rt().speech.StartSpeech(3, "");
  const SynthParams set = t.rt().speech.synth_params();
  const SynthParams built_in = BuiltInSynthParams(3);
  EXPECT_EQ(set.cut, 0);
  EXPECT_EQ(set.word_gap, 2500);
  EXPECT_EQ(set.pause_point, 700);
  EXPECT_TRUE(set.cut_flag);
  // Not a number: as if it were missing.
  EXPECT_EQ(set.floor, built_in.floor);
  EXPECT_GT(set.floor, 0);
  EXPECT_EQ(set.pause_comma, built_in.pause_comma);
  EXPECT_EQ(set.fast_flag, built_in.fast_flag);
  // The keys of one level leave the others alone.
  t.rt().speech.ShutdownSpeech();
  t.rt().speech.StartSpeech(4, "");
  EXPECT_EQ(t.rt().speech.synth_params().cut, BuiltInSynthParams(4).cut);
  EXPECT_GT(t.rt().speech.synth_params().cut, 0);
}

TEST(SpeechSpeeds, TheExampleConfigurationWritesOutTheBuiltInValues) {
  // The file users copy must say what they already hear; a value changed
  // in one place only would make a copied file change the voice.
  const std::string dir = MakeEmptyDir();
  std::filesystem::copy_file(std::string(MORVENTA_DATA_DIR) + "/Orbela.ini.exemplo",
                             dir + "/Orbela.ini");
  const Config config(ConfigLocations{dir, dir, dir, dir});
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const SynthParams written = ReadSynthParams(config, level);
    const SynthParams built_in = BuiltInSynthParams(level);
    EXPECT_EQ(written.cut, built_in.cut);
    EXPECT_EQ(written.floor, built_in.floor);
    EXPECT_EQ(written.word_gap, built_in.word_gap);
    EXPECT_EQ(written.cut_flag, built_in.cut_flag);
    EXPECT_EQ(written.fast_flag, built_in.fast_flag);
    EXPECT_EQ(written.pause_point, built_in.pause_point);
    EXPECT_EQ(written.pause_comma, built_in.pause_comma);
    EXPECT_EQ(written.pause_colon, built_in.pause_colon);
    for (const char* key : {"CORTEFON", "SOBRAFON", "INTERPAL", "CORTAFALA", "RAPIDINHO",
                            "PAUSAPONTO", "PAUSAVIRG", "PAUSADOISPONTOS"}) {
      EXPECT_NE(config.ReadSetting("SINTETIZADOR", key + std::to_string(level)), "") << key;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(SpeechStart, MissingVoiceDataIsReportedAndEndsTheProgram) {
  TestRuntime t({}, "[TRADUTOR]\nDIRDIFONES=/nonexistent/difones\n");
  t.Type("\r");
  EXPECT_THROW(t.rt().speech.StartSpeech(0, ""), SpeechStartFailed);
  EXPECT_EQ(t.TakeWritten(),
            Ansi("Erro de inicialização: 1\r\nBanco de dados de voz: DIFONES2\r\n\r\n"));
}

}  // namespace
}  // namespace morventa::testing
