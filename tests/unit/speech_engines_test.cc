// espeak-ng as the engine, inside the program: its samples reach the sound
// card through our wave player, and a key silences it within one block.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "platform/speech/espeak_library.h"
#include "speech/speech_service.h"
#include "tests/doubles/held_sound_device.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

std::string EspeakIni() {
  return std::string("[TRADUTOR]\nSAPI=S\nDIRLETRAS=") + MORVENTA_SOUND_DIR + "/letras\nDIRDIFONES=" +
         MORVENTA_SOUND_DIR + "/difones\n[SERVFALA]\nTIPOSAPI=4\nVOZ=1\n";
}

// About twenty seconds of speech: far more blocks than the wave player
// queues at once.
constexpr const char* kLongText =
    "Era uma vez um menino que morava numa casa pequena perto do rio, e todos os dias ele "
    "descia até a margem para ver os barcos passarem devagar, carregados de frutas, de peixe "
    "e de gente que ia para a cidade vender o que tinha colhido durante a semana inteira.";

class EspeakOnTheSoundCard : public ::testing::Test {
 protected:
  EspeakOnTheSoundCard() : t_({}, EspeakIni(), HeldSoundDevice(device_)) {
    t_.rt().speech.StartSpeech(0, "");
  }
  std::shared_ptr<SoundDeviceLog> device_ = std::make_shared<SoundDeviceLog>();
  TestRuntime t_;
};

TEST_F(EspeakOnTheSoundCard, TheSamplesGoThroughTheWavePlayer) {
  SpeechService& speech = t_.rt().speech;
  ASSERT_TRUE(speech.engine_active());
  // The card holds every block: SpeakText returns, and speech goes on while
  // any of its sound is queued.
  device_->finish_per_poll = 0;
  speech.SpeakText(Ansi("bom dia"));
  EXPECT_TRUE(speech.IsSpeaking());
  t_.rt().console.DelayMs(30);
  EXPECT_TRUE(speech.IsSpeaking());
  device_->finish_per_poll = 1;
  while (speech.IsSpeaking()) t_.rt().console.WaitEvents(10);
  ASSERT_GT(device_->writes(), 0);
  EXPECT_EQ(device_->events.front(), "open 22050/16/1");
  size_t bytes = 0;
  for (const auto& block : device_->blocks) bytes += block.size();
  // "bom dia" at espeak-ng's usual rate, 2 bytes a sample.
  EXPECT_GT(bytes, 22050u * 2 / 3);
  EXPECT_LT(bytes, 22050u * 2 * 3);
}

TEST_F(EspeakOnTheSoundCard, AKeyStopsItWithinOneBlockAndStaysQueued) {
  SpeechService& speech = t_.rt().speech;
  int writes_at_key = -1;
  device_->on_write = [&] {
    if (device_->writes() == 3) {
      writes_at_key = device_->writes();
      t_.Type("x");
    }
  };
  speech.SpeakText(Ansi(kLongText));
  while (speech.IsSpeaking()) t_.rt().console.WaitEvents(10);
  ASSERT_EQ(writes_at_key, 3);
  EXPECT_LE(device_->writes(), writes_at_key + 1);
  EXPECT_FALSE(speech.IsSpeaking());
  EXPECT_EQ(t_.rt().console.TakeKey(), 'x');
  // Nothing of the abandoned text comes back afterwards.
  const int writes = device_->writes();
  t_.rt().console.DelayMs(50);
  EXPECT_EQ(device_->writes(), writes);
}

// A speed change closes the engine and opens it again.
TEST_F(EspeakOnTheSoundCard, ItSpeaksAgainAfterASpeedChange) {
  SpeechService& speech = t_.rt().speech;
  for (int speed : {1, 5}) {
    speech.ShutdownSpeech();
    speech.StartSpeech(speed, "");
    ASSERT_TRUE(speech.engine_active());
    const int writes = device_->writes();
    speech.SpeakText(Ansi("bom dia"));
    while (speech.IsSpeaking()) t_.rt().console.WaitEvents(10);
    EXPECT_GT(device_->writes(), writes);
  }
}

TEST_F(EspeakOnTheSoundCard, BlankTextSaysNothing) {
  SpeechService& speech = t_.rt().speech;
  speech.SpeakText("   ");
  EXPECT_FALSE(speech.IsSpeaking());
  EXPECT_EQ(device_->writes(), 0);
}

// VOZ counts espeak-ng's voices Portuguese first: 1 Brazilian, 2 European,
// then espeak-ng's own first voice and so on.
TEST(EspeakVoices, PortugueseComeFirstAndTheRestKeepEspeaksOrder) {
  std::string err;
  const auto library = EspeakLibrary::Open(&err);
  ASSERT_TRUE(library) << err;
  const std::vector<EngineVoiceInfo> listed = library->Voices();
  const std::vector<EngineVoiceInfo> ordered = EspeakVoicesInOrder(listed);
  ASSERT_GT(ordered.size(), 3u);
  ASSERT_EQ(ordered.size(), listed.size());
  EXPECT_EQ(ordered[0].languages.front(), "pt-br");
  EXPECT_EQ(ordered[1].languages.front(), "pt");
  EXPECT_EQ(ordered[2].identifier, listed[0].identifier);
  EXPECT_EQ(ordered.back().identifier, listed.back().identifier);
}

// espeak-ng switches the whole process to UTF-8 as it starts; the program,
// and the libraries it loads (SDL's X11 keys read past a buffer in a UTF-8
// locale), keep the one they had, and the engine still speaks.
TEST(EspeakVoices, TheProcessKeepsItsLocale) {
  const std::string before = setlocale(LC_CTYPE, nullptr);
  std::string err;
  const auto library = EspeakLibrary::Open(&err);
  ASSERT_TRUE(library) << err;
  EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
  size_t samples = 0;
  ASSERT_TRUE(library->Synthesize("A ação é ótima.", [&](std::span<const int16_t> chunk) {
    samples += chunk.size();
    return true;
  }));
  EXPECT_GT(samples, 10000u);
  EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace morventa::testing
