// The single door through which the console and the interpreter make sound.
// The built-in path speaks words with the console's own diphone voice,
// numbers from recorded word files and every other character from its
// recorded sound; everything goes out through the wave player. A pending key
// stops it all at once and stays queued for the reader. Every event is also
// written to the transcript when one is open.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "speech/diphone/diphone_voice.h"
#include "speech/recorded_speech.h"
#include "speech/speech_engine.h"
#include "speech/text_segments.h"
#include "speech/transcript.h"
#include "speech/wave_player.h"

namespace morventa {

class AudioOutput;
class Config;
class ConsoleLink;

// What the speed level selects ([SINTETIZADOR] keys with the speed digit).
struct SynthParams {
  int cut = 0;         // CORTEFON: samples cut from unstressed units
  int floor = 0;       // SOBRAFON: shortest length a cut unit keeps
  int word_gap = 0;    // INTERPAL: silence between words, in samples
  bool cut_flag = false;   // CORTAFALA: drop pitch periods, prefer rapido/
  bool fast_flag = false;  // RAPIDINHO: play at 1.5 times the rate
  int pause_point = 250;   // PAUSAPONTO, ms
  int pause_comma = 150;   // PAUSAVIRG, ms
  int pause_colon = 200;   // PAUSADOISPONTOS, ms
};
// The settings of a speed level (1 to 5; any other level reads as 3) when
// Orbela.ini sets none of its keys: what data/Orbela.ini.exemplo writes out.
SynthParams BuiltInSynthParams(int speed_level);
// The level's [SINTETIZADOR] keys, each missing one (or one that is empty or
// not a number) taken from BuiltInSynthParams.
SynthParams ReadSynthParams(const Config& config, int speed_level);

// The voice could not start: the program ends once the user has read why.
struct SpeechStartFailed {
  int code;
};

class SpeechService : private DiphoneSink, private RecordedSpeechHost {
 public:
  SpeechService(Config& config, ConsoleLink& console, Transcript transcript,
                std::unique_ptr<AudioOutput> output);
  ~SpeechService() override;

  // speed 0 or less takes the level from the configuration; a level outside
  // 1..5 becomes 3. sounds_dir holds the script's own named sounds. When the
  // voice cannot start, tells the user, waits for Enter and throws
  // SpeechStartFailed.
  void StartSpeech(int speed, std::string_view sounds_dir);
  void ShutdownSpeech();

  // The user's own screen reader may speak instead: with the voice off,
  // words, letters and the letter directory's sounds are noted in the
  // transcript and not played; clicks, beeps and the script's own sounds
  // still play.
  void set_voice_off(bool off) { voice_off_ = off; }
  void SpeakText(std::string_view ansi_text);
  // A text said and not written (FALA, the end of a script, a report): with
  // the voice off it is told to the console as text instead, for the
  // user's reader.
  void SpeakUnwritten(std::string_view ansi_text);
  // A word of the letter directory ("_VELOC") said for what it means, which
  // is told as text in the same way.
  void PlayWordSound(std::string_view name, std::string_view ansi_meaning);
  void SpellText(std::string_view ansi_text);
  void SpeakChar(unsigned char c);
  void PlaySound(std::string_view name) override;
  bool SoundExists(std::string_view name) const;
  void PlayClick();
  void PlayBeep();
  void PlayImageAndWait(std::span<const uint8_t> image) override;
  void PauseMs(int ms);
  // True while anything is sounding; a pending key stops it all (false).
  bool IsSpeaking() override;
  void WaitUtterance();
  void StopSpeech();
  // Takes a key, stops speech and speaks the key.
  uint8_t ReadKeySpoken();
  void PlayTouchTones(std::string_view ansi_text);
  void SpeakBattery();
  void SpeakNumberWords(int64_t n, bool feminine);
  void SpeakTime(int hours, int minutes);
  void SpeakDate(int day, int month, int year);

  int speed_level() const { return speed_level_; }
  const SynthParams& synth_params() const { return params_; }
  const std::string& sounds_dir() const { return sounds_dir_; }
  const std::string& letters_dir() const { return letters_dir_; }
  WavePlayer& wave_player() { return wave_; }
  DiphoneVoice& diphone_voice() { return voice_; }
  // Whether an external engine speaks the texts instead of the console's voice.
  bool engine_active() const { return engine_active_; }
  int engine_kind() const { return engine_kind_; }
  Transcript& transcript() { return transcript_; }

 private:
  // DiphoneSink and RecordedSpeechHost.
  void WaitForEvent() override;
  void WaitForEvents() override { WaitForEvent(); }
  void NoteWordFile(std::string_view name) override;
  std::string LettersDir() override { return letters_dir_; }

  void WaitWhileSpeaking();
  // With the voice off, what it would have said, as text for the console.
  void TellReader(std::string_view ansi_text);
  // [TRADUTOR] SAPI says yes: the engine of [SERVFALA] is opened, and speaks
  // when it opens.
  void StartEngine();
  // One piece of SpeakText; the caller has looked for a pending key first.
  void SpeakSegment(const TextSegment& segment);
  // Waits for the voice to be quiet, says the character, then pauses.
  void SpeakPunctuation(unsigned char c, SegmentPause pause);
  // The file a sound name stands for: "_x" in the letters directory, any
  // other name in the script's sound directory (Windows-1252 path).
  std::string SoundPath(std::string_view name) const;
  void PlayFileAndWait(const std::string& ansi_path);

  Config& config_;
  ConsoleLink& console_;
  Transcript transcript_;
  WavePlayer wave_;
  DiphoneVoice voice_;
  SpeechEngine engine_;
  bool engine_active_ = false;
  int engine_kind_ = 5;
  int speed_level_ = 3;
  SynthParams params_;
  std::string sounds_dir_;
  std::string letters_dir_;
  bool stop_requested_ = false;
  bool voice_off_ = false;
  bool utterance_pending_ = true;
  std::minstd_rand random_;
};

}  // namespace morventa
