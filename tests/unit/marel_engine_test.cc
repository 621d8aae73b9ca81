// The Marel voice inside the program, over the stand-in of the `mbrola`
// program, into a sound card that holds its blocks until the test lets them
// finish: a key stops a sentence at once, whether the voice is waiting for
// MBROLA's samples or playing them, and what the next sentence sounds is
// exactly what MBROLA made of it, whatever the console's own voice is set to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "speech/marel/marel_voice.h"
#include "speech/speech_service.h"
#include "tests/doubles/held_sound_device.h"
#include "tests/support/run_program.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

const std::string kStandIn = MBROLA_STAND_IN;
const std::string kMarelData = std::string(MORVENTA_DATA_DIR) + "/marel/";

// About twenty seconds of speech: far more than the wave player queues.
constexpr const char* kLongText =
    "Era uma vez um menino que morava numa casa pequena perto do rio, e todos os dias ele "
    "descia até a margem para ver os barcos passarem devagar, carregados de frutas, de peixe "
    "e de gente que ia para a cidade vender o que tinha colhido durante a semana inteira.";
constexpr const char* kNextText = "Bom dia, tudo bem?";

class MarelOnTheSoundCard : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(database_, ""); }
  void TearDown() override {
    t_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The console's own voice is set to cut and speed up its sounds: MBROLA's
  // samples must sound as made all the same.
  std::string Ini() const {
    return std::string("[TRADUTOR]\nSAPI=S\nDIRLETRAS=") + MORVENTA_SOUND_DIR + "/letras\nDIRDIFONES=" +
           MORVENTA_SOUND_DIR + "/difones\n[SINTETIZADOR]\nCORTAFALA3=S\nRAPIDINHO3=S\n" +
           "[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=0\nTOM=0\n[MARELTTS]\nMBROLA=" + kStandIn +
           "\nMBROLA_DB=" + database_ + "\nDIR=" + kMarelData + "\n";
  }
  SpeechService& Start() {
    t_ = std::make_unique<TestRuntime>(std::vector<std::string>{}, Ini(), HeldSoundDevice(device_));
    SpeechService& speech = t_->rt().speech;
    speech.StartSpeech(0, "");
    EXPECT_TRUE(speech.engine_active());
    EXPECT_EQ(speech.engine_kind(), 3);
    return speech;
  }

  // The bytes of every block written from the index-th on.
  std::string WrittenFrom(size_t index) const {
    std::string bytes;
    for (size_t i = index; i < device_->blocks.size(); ++i) {
      bytes.append(device_->blocks[i].begin(), device_->blocks[i].end());
    }
    return bytes;
  }

  // What the stand-in makes of the text's phoneme lines when fed them on
  // its own, straight: the sound a sentence must have.
  std::string MadeOf(const std::string& utf8_text) const {
    MarelVoice voice;
    std::vector<std::string> messages;
    EXPECT_TRUE(voice.Load({kStandIn, database_, kMarelData, "portug"}, &messages));
    voice.SetFactors(0, 0);
    std::string input;
    for (const std::string& line : voice.Lines(Ansi(utf8_text))) input += line + "\n";
    const ProgramResult made = RunProgram({kStandIn, "-e", database_, "-", "-.raw"}, input, {}, dir_);
    EXPECT_EQ(made.status, 0) << made.err;
    return made.out;
  }

  // Says the next sentence to its end and checks it sounded exactly as
  // MBROLA made it: no sample of the stopped one before, in or after it.
  void ExpectSaidAsMade(SpeechService& speech) {
    const size_t before = device_->blocks.size();
    device_->finish_per_poll = 1;
    speech.SpeakText(Ansi(kNextText));
    while (speech.IsSpeaking()) t_->rt().console.WaitEvents(10);
    const std::string made = MadeOf(kNextText);
    std::string heard = WrittenFrom(before);
    ASSERT_GE(heard.size(), made.size());
    // The last piece may be padded with silence to a short minimum.
    EXPECT_EQ(heard.find_first_not_of('\0', made.size()), std::string::npos);
    EXPECT_LT(heard.size() - made.size(), 256u);
    heard.resize(made.size());
    EXPECT_TRUE(heard == made) << "the next sentence's sound is not its own";
  }

  std::string dir_ = MakeEmptyDir();
  std::string database_ = dir_ + "/br4";
  std::shared_ptr<SoundDeviceLog> device_ = std::make_shared<SoundDeviceLog>();
  std::unique_ptr<TestRuntime> t_;
};

TEST_F(MarelOnTheSoundCard, AKeyWhileItPlaysStopsTheSentence) {
  SpeechService& speech = Start();
  ConsoleWindow& console = t_->rt().console;
  // The card holds every block: the wave player's queue fills and MBROLA's
  // samples wait behind it.
  device_->finish_per_poll = 0;
  speech.SpeakText(Ansi(kLongText));
  while (device_->writes() < WavePlayer::kMaxQueued) {
    ASSERT_TRUE(speech.IsSpeaking());
    console.WaitEvents(10);
  }
  ASSERT_EQ(device_->events.front(), "open 16000/16/1");
  const size_t events_at_key = device_->events.size();
  t_->Type("x");
  EXPECT_FALSE(speech.IsSpeaking());
  // The queued blocks are dropped, not played out.
  ASSERT_GT(device_->events.size(), events_at_key);
  EXPECT_EQ(device_->events[events_at_key], "reset");
  // Nothing more of the stopped sentence comes, however long one waits.
  const int writes = device_->writes();
  device_->finish_per_poll = 1;
  console.DelayMs(100);
  EXPECT_EQ(device_->writes(), writes);
  EXPECT_FALSE(speech.IsSpeaking());
  ASSERT_TRUE(console.KeyPending());
  EXPECT_EQ(console.TakeKey(), 'x');
  ExpectSaidAsMade(speech);
}

TEST_F(MarelOnTheSoundCard, AKeyWhileItWaitsForSamplesStopsTheSentence) {
  // MBROLA says the first words of the long sentence and then hangs: the
  // voice plays what it has and waits for more.
  WriteFile(database_, "stall-after 12\n");
  SpeechService& speech = Start();
  ConsoleWindow& console = t_->rt().console;
  speech.SpeakText(Ansi(kLongText));
  while (device_->writes() == 0 || speech.wave_player().WaveBusy()) {
    ASSERT_TRUE(speech.IsSpeaking());
    console.WaitEvents(10);
  }
  ASSERT_TRUE(speech.IsSpeaking());
  // The next child, started after the key, is a healthy one.
  WriteFile(database_, "");
  t_->Type("x");
  EXPECT_FALSE(speech.IsSpeaking());
  const int writes = device_->writes();
  console.DelayMs(100);
  EXPECT_EQ(device_->writes(), writes);
  ASSERT_TRUE(console.KeyPending());
  EXPECT_EQ(console.TakeKey(), 'x');
  ExpectSaidAsMade(speech);
}

// Our data files, as installed, open the voice without a word to the user.
TEST_F(MarelOnTheSoundCard, ItsDataLoadsWithoutAMessage) {
  Start();
  EXPECT_EQ(t_->TakeWritten(), "");
  ExpectSaidAsMade(t_->rt().speech);
}

}  // namespace
}  // namespace morventa::testing
