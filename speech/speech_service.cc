#include "speech/speech_service.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "base/console_link.h"
#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "platform/audio/audio_output.h"
#include "system/config.h"

namespace morventa {
namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool FileExists(const std::string& ansi_path) {
  return access(AnsiToUtf8(ansi_path).c_str(), R_OK) == 0;
}

// The most of one run of words the voice is given at a time.
constexpr size_t kMaxVoiceRun = 999;


// Keys of [SINTETIZADOR] whose value is yes unless it starts with N.
bool PresentAndNotNo(const std::string& value) {
  return !value.empty() && value[0] != 'N' && value[0] != 'n';
}

int NumberOr(const std::string& value, int fallback) {
  const auto n = ToInteger(value);
  return n ? *n : fallback;
}

std::string ReadSysFile(const std::string& path) {
  std::ifstream in(path);
  std::string value;
  std::getline(in, value);
  return Trim(value);
}

}  // namespace

SynthParams BuiltInSynthParams(int speed_level) {
  // Chosen by measuring the speech rate of data/corpus with
  // `voice_coverage --rates` (bench/README.md): about 4.2, 5, 6, 7.5 and 9
  // syllables a second. Unstressed units are shorter than stressed ones at
  // every level, so that stress is heard, but keep at least 850 samples (the
  // floor, 77 ms of a unit of about 145), enough for some of their vowel; the
  // word gap shrinks as speech gets faster but stays long enough to part the
  // words. Cutting alone cannot go much past 6 syllables a second without
  // leaving unstressed syllables only their consonant, so the two fast
  // levels drop pitch periods instead (CORTAFALA: every sound keeps half of
  // itself, the word gap too, and the pitch stays).
  // Each row is cut, floor, word gap, then the cut and fast flags, then the
  // pauses after a full stop, a comma and a colon.
  static constexpr SynthParams kLevels[] = {
      {400, 1000, 2000, false, false, 400, 250, 300},
      {600, 950, 1200, false, false, 320, 200, 250},
      {800, 850, 650, false, false, 250, 150, 200},
      {400, 1000, 2600, true, false, 200, 120, 160},
      {600, 900, 1800, true, false, 160, 100, 120},
  };
  return kLevels[(speed_level >= 1 && speed_level <= 5 ? speed_level : 3) - 1];
}

SynthParams ReadSynthParams(const Config& config, int speed_level) {
  const std::string digit = DecimalText(speed_level);
  const auto key = [&](const char* name) {
    return config.ReadSetting("SINTETIZADOR", std::string(name) + digit);
  };
  // A key the user sets wins; one missing, empty or not a number keeps the
  // built-in value.
  const SynthParams built_in = BuiltInSynthParams(speed_level);
  const auto flag = [&](const char* name, bool fallback) {
    const std::string value = key(name);
    return value.empty() ? fallback : PresentAndNotNo(value);
  };
  SynthParams p;
  p.cut = NumberOr(key("CORTEFON"), built_in.cut);
  p.floor = NumberOr(key("SOBRAFON"), built_in.floor);
  p.word_gap = NumberOr(key("INTERPAL"), built_in.word_gap);
  p.cut_flag = flag("CORTAFALA", built_in.cut_flag);
  p.fast_flag = flag("RAPIDINHO", built_in.fast_flag);
  p.pause_point = NumberOr(key("PAUSAPONTO"), built_in.pause_point);
  p.pause_comma = NumberOr(key("PAUSAVIRG"), built_in.pause_comma);
  p.pause_colon = NumberOr(key("PAUSADOISPONTOS"), built_in.pause_colon);
  return p;
}

SpeechService::SpeechService(Config& config, ConsoleLink& console, Transcript transcript,
                             std::unique_ptr<AudioOutput> output)
    : config_(config),
      console_(console),
      transcript_(std::move(transcript)),
      wave_(console, std::move(output)),
      voice_(static_cast<DiphoneSink&>(*this)),
      engine_(console, wave_),
      random_(std::random_device{}()) {}

SpeechService::~SpeechService() = default;

void SpeechService::StartSpeech(int speed, std::string_view sounds_dir) {
  // The legacy flag is itself read with the fallback as it stood before.
  config_.set_legacy_fallback(config_.ReadLegacyFlag());
  speed_level_ = speed <= 0 ? config_.SpeedLevel() : speed;
  if (speed_level_ < 1 || speed_level_ > 5) speed_level_ = 3;
  params_ = ReadSynthParams(config_, speed_level_);
  voice_.SetSynthParams(params_.cut, params_.floor, params_.word_gap);
  wave_.set_cut_flag(params_.cut_flag);
  wave_.set_fast_flag(params_.fast_flag);
  const int code = voice_.DiphoneOpen(config_);
  if (code != kDiphoneReady) {
    console_.ConsoleOutput(Ansi("Erro de inicialização: ") + DecimalText(code) + "\r\n");
    console_.ConsoleOutput("Banco de dados de voz: DIFONES2\r\n");
    voice_.DiphoneClose();
    console_.BasicLineInput();
    throw SpeechStartFailed{code};
  }
  sounds_dir_ = WithSlash(std::string(sounds_dir));
  letters_dir_ = WithSlash(config_.LettersDir());
  engine_active_ = false;
  if (PresentAndNotNo(config_.ReadSetting("TRADUTOR", "SAPI"))) StartEngine();
}

void SpeechService::StartEngine() {
  const auto number = [&](const char* key) { return NumberOr(config_.ReadSetting("SERVFALA", key), 0); };
  const int voice = number("VOZ");
  int rate = number("VELOCIDADE");
  const int pitch = number("TOM");
  const int kind = number("TIPOSAPI");
  // espeak-ng takes words per minute; the others a step of 0 to 10.
  if (kind != kEspeakEngine && rate > 10) rate = 0;
  // An engine that does not open leaves the console's own voice speaking,
  // and the user hears no difference but the voice.
  if (kind == kMbrolaEngine) engine_.set_marel_settings(config_.ReadMarel());
  engine_active_ = engine_.Open(kind, voice, rate, pitch);
  engine_kind_ = kind;
  // Faults in the voice's data files are the user's to mend: shown, and
  // spoken by whichever voice speaks now.
  for (const std::string& message : engine_.TakeMessages()) {
    console_.ConsoleOutput(message + "\r\n");
    SpeakText(message);
  }
  if (!engine_active_) return;
  while (engine_.IsSpeaking(true)) console_.DelayMs(50);
}

void SpeechService::ShutdownSpeech() {
  WaitWhileSpeaking();
  StopSpeech();
  if (engine_active_) engine_.Close();
  engine_active_ = false;
  voice_.DiphoneClose();
}

void SpeechService::WaitForEvent() { console_.WaitEvents(10); }

void SpeechService::WaitWhileSpeaking() {
  while (IsSpeaking()) WaitForEvent();
}

bool SpeechService::IsSpeaking() {
  if (console_.KeyPending()) {
    StopSpeech();
    return false;
  }
  if (wave_.WaveBusy()) return true;
  return engine_active_ && engine_.IsSpeaking(false);
}

void SpeechService::WaitUtterance() {
  if (!utterance_pending_) return;
  WaitWhileSpeaking();
  utterance_pending_ = false;
}

void SpeechService::StopSpeech() {
  wave_.WaveReset();
  stop_requested_ = true;
  if (engine_active_ && (engine_kind_ == kMbrolaEngine || engine_.IsSpeaking(false))) {
    engine_.Stop();
  }
}

void SpeechService::TellReader(std::string_view ansi_text) {
  if (voice_off_) console_.SpokenOnly(ansi_text);
}

void SpeechService::SpeakUnwritten(std::string_view ansi_text) {
  TellReader(ansi_text);
  SpeakText(ansi_text);
}

void SpeechService::PlayWordSound(std::string_view name, std::string_view ansi_meaning) {
  TellReader(ansi_meaning);
  PlaySound(name);
}

void SpeechService::SpeakText(std::string_view ansi_text) {
  const std::vector<TextSegment> segments = SegmentText(ansi_text);
  // Blanks and line ends only: nothing to note, and for the console's voice
  // nothing to say (an engine has its own rule for them).
  if (!segments.empty()) transcript_.Record("fala", ansi_text);
  if (voice_off_) return;
  if (engine_active_) {
    // One utterance at a time: the engine has the whole text.
    WaitWhileSpeaking();
    if (console_.KeyPending()) return;
    if (!engine_.Speak(ansi_text)) {
      // espeak-ng refusing a text is stopped; the server's refusal is heard
      // as a beep, so that the user knows something was not said.
      if (engine_kind_ == kEspeakEngine) {
        engine_.Stop();
      } else {
        PlayBeep();
      }
    }
    utterance_pending_ = true;
    return;
  }
  if (segments.empty()) return;
  stop_requested_ = false;
  for (const TextSegment& segment : segments) {
    if (stop_requested_) break;
    if (console_.KeyPending()) {
      StopSpeech();
      break;
    }
    SpeakSegment(segment);
  }
}

void SpeechService::SpeakSegment(const TextSegment& segment) {
  switch (segment.kind) {
    case SegmentKind::kWords:
      if (voice_.is_open()) {
        voice_.DiphoneSpeak(
            voice_.TranscribeText(std::string_view(segment.text).substr(0, kMaxVoiceRun)), false);
      }
      break;
    case SegmentKind::kNumber:
      SpeakNumberWords(*ToInteger(segment.text), false);
      break;
    case SegmentKind::kZero:
      PlaySound("_zero");
      break;
    case SegmentKind::kSpelled:
      SpellText(segment.text);
      break;
    case SegmentKind::kSign:
      // One last look, as a sign is a sound of its own: a key that came
      // while the piece before was said silences it.
      if (!console_.KeyPending()) SpeakChar(static_cast<unsigned char>(segment.text[0]));
      break;
    case SegmentKind::kPunctuation:
      SpeakPunctuation(static_cast<unsigned char>(segment.text[0]), segment.pause);
      break;
    case SegmentKind::kMinus:
      PlaySound("_MENOS");
      break;
    case SegmentKind::kTab:
      PlaySound("_FON9");
      break;
    case SegmentKind::kClick:
      PlayClick();
      break;
  }
}

void SpeechService::SpeakPunctuation(unsigned char c, SegmentPause pause) {
  if (console_.KeyPending()) return;
  WaitWhileSpeaking();
  SpeakChar(c);
  switch (pause) {
    case SegmentPause::kNone:
      break;
    case SegmentPause::kComma:
      PauseMs(params_.pause_comma);
      break;
    case SegmentPause::kColon:
      PauseMs(params_.pause_colon);
      break;
    case SegmentPause::kPoint:
      PauseMs(params_.pause_point);
      break;
  }
}

void SpeechService::SpellText(std::string_view ansi_text) {
  transcript_.Record("soletra", ansi_text);
  for (unsigned char c : ansi_text) {
    if (console_.KeyPending()) break;
    if (c == '\t') {
      PlaySound("_FON9");
    } else {
      SpeakChar(c);
    }
  }
}

void SpeechService::SpeakChar(unsigned char c) {
  WaitUtterance();
  if ((c >= 1 && c <= 11) || (c >= 13 && c <= 31)) return;
  transcript_.Record("letra", DecimalText(c));
  if (voice_off_) return;
  std::string path = letters_dir_ + "_" + DecimalText(c) + ".wav";
  if (!FileExists(path)) path = letters_dir_ + "_unknown.wav";
  wave_.PlayWaveFile(path);
}

std::string SpeechService::SoundPath(std::string_view name) const {
  const std::string& dir = (!name.empty() && name[0] == '_') ? letters_dir_ : sounds_dir_;
  return dir + std::string(name) + ".wav";
}

void SpeechService::PlaySound(std::string_view name) {
  WaitUtterance();
  transcript_.Record("som", name);
  // The letter directory holds the voice's words and signs.
  if (voice_off_ && !name.empty() && name[0] == '_') return;
  wave_.PlayWaveFile(SoundPath(name));
}

bool SpeechService::SoundExists(std::string_view name) const { return FileExists(SoundPath(name)); }

void SpeechService::PlayImageAndWait(std::span<const uint8_t> image) {
  WaitUtterance();
  wave_.PlayWaveImage(image);
  WaitWhileSpeaking();
}

void SpeechService::PlayClick() {
  WaitUtterance();
  transcript_.Record("clique");
  uint8_t image[kWaveHeaderSize + 256];
  BuildWaveHeader(image, 256);
  std::uniform_int_distribution<int> noise(128, 187);
  for (int k = 0; k < 64; ++k) image[kWaveHeaderSize + k] = static_cast<uint8_t>(noise(random_));
  for (int k = 64; k < 256; ++k) image[kWaveHeaderSize + k] = kSilence;
  const ScopeExit restore_cut([this, saved = wave_.cut_flag()] { wave_.set_cut_flag(saved); });
  wave_.set_cut_flag(false);
  wave_.PlayWaveImage(image);
  WaitWhileSpeaking();
}

void SpeechService::PlayBeep() {
  WaitUtterance();
  // A beep says "no": keys typed ahead are not wanted any more. Those typed
  // once the beep is noted, and heard, are kept: the note comes after.
  while (console_.KeyPending()) console_.TakeKey();
  transcript_.Record("bipe");
  static constexpr uint8_t kRamp[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  uint8_t image[kWaveHeaderSize + 512];
  BuildWaveHeader(image, 512);
  for (int k = 0; k < 512; ++k) image[kWaveHeaderSize + k] = kRamp[k % 8];
  image[kWaveHeaderSize + 511] = kSilence;
  wave_.PlayWaveImage(image);
  WaitWhileSpeaking();
}

void SpeechService::PauseMs(int ms) {
  for (int k = 0; k < ms / 50; ++k) {
    if (!console_.KeyPending()) console_.DelayMs(50);
  }
}

uint8_t SpeechService::ReadKeySpoken() {
  const uint8_t key = console_.TakeKey();
  StopSpeech();
  SpeakChar(key);
  return key;
}

void SpeechService::PlayFileAndWait(const std::string& ansi_path) {
  wave_.PlayWaveFile(ansi_path);
  WaitWhileSpeaking();
}

void SpeechService::PlayTouchTones(std::string_view ansi_text) {
  const ScopeExit restore_fast([this, saved = wave_.fast_flag()] { wave_.set_fast_flag(saved); });
  wave_.set_fast_flag(false);
  for (unsigned char c : ansi_text) {
    c = UpperChar(c);
    if (c == '#' || c == '*' || IsDigit(c)) {
      const std::string name = std::string("dtmf_") + static_cast<char>(c == '*' ? 'X' : c);
      transcript_.Record("som", name);
      PlayFileAndWait(letters_dir_ + name + ".wav");
      PauseMs(100);
    } else if (c == ',') {
      PauseMs(1000);
    }
  }
}

void SpeechService::SpeakBattery() {
  bool has_battery = false, has_mains = false, mains_online = false;
  std::string capacity;
  const std::string base = "/sys/class/power_supply/";
  if (DIR* dir = opendir(base.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string supply = base + entry->d_name + "/";
      const std::string type = ReadSysFile(supply + "type");
      if (type == "Battery" && ReadSysFile(supply + "present") != "0") {
        if (!has_battery) capacity = ReadSysFile(supply + "capacity");
        has_battery = true;
      } else if (type == "Mains" || type == "USB") {
        has_mains = true;
        mains_online |= ReadSysFile(supply + "online") == "1";
      }
    }
    closedir(dir);
  }
  if (!has_battery || capacity.empty()) {
    PlayWordSound("_SEMBAT", "Sem bateria");
  } else {
    SpeakUnwritten(capacity + "%");
  }
  if (has_mains && !mains_online) PlayWordSound("_SEMENER", "Sem energia");
}

void SpeechService::NoteWordFile(std::string_view name) { transcript_.Record("som", name); }

void SpeechService::SpeakNumberWords(int64_t n, bool feminine) {
  morventa::SpeakNumberWords(*this, n, feminine);
}

void SpeechService::SpeakTime(int hours, int minutes) {
  TellReader(TimeText(hours, minutes));
  morventa::SpeakTime(*this, hours, minutes);
}

void SpeechService::SpeakDate(int day, int month, int year) {
  TellReader(DateText(day, month, year));
  morventa::SpeakDate(*this, day, month, year);
}

}  // namespace morventa
