#include "tests/fuzz/targets.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "console/console_window.h"
#include "console/picture.h"
#include "interpreter/run_loop.h"
#include "interpreter/runtime.h"
#include "interpreter/script_loader.h"
#include "interpreter/script_store.h"
#include "net/http_download.h"
#include "net/socket_channel.h"
#include "platform/audio/audio_output.h"
#include "platform/media/jpeg_picture.h"
#include "platform/terminal/key_decoder.h"
#include "speech/diphone/transcription.h"
#include "speech/letter_rules.h"
#include "speech/marel/phonemes.h"
#include "speech/marel/normalisation.h"
#include "speech/marel/prosody.h"
#include "speech/speech_service.h"
#include "speech/wave_player.h"
#include "system/config.h"
#include "tests/doubles/recording_front_end.h"

namespace morventa::fuzz {
namespace {

// Lines of one input, and the budget that keeps every input short: enough
// lines for loops and calls to go round, and texts that can grow but never
// fill the memory.
constexpr int kMaxScriptLines = 8;
constexpr int64_t kMaxExecutedLines = 2000;
constexpr size_t kMaxTextBytes = 4096;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// The words a made-up script may run: the language itself, the console and
// speech, text conversions. Everything that touches files, programs, the
// network, the clipboard or the desktop, and waits that only pass time, stay
// out. Words not in the table yet fail as unknown ones anyway.
bool AllowedCommand(std::string_view word) {
  static constexpr std::string_view kAllowed[] = {
      "DEBUG",      "SEJA",       "TELA",         "COR",          "FUNDO",     "OBSERVA",
      "ESCREVE",    "BIPA",       "SOMA",         "SUBTRAI",      "MULTIPLICA", "DIVIDE",
      "CONCATENA",  "COPIA",      "SOLETRA",      "LISTA",        "FALAHORA",  "TITULO",
      "T\xCDTULO",  "DELETA",     "SUBSTITUI",    "FALA",         "L\xCA",     "LE",
      "CHECA",      "CMD",        "DESVIA",       "SE",           "SENAO",     "SEN\xC3O",
      "ENQUANTO",   "REPETE",     "FIM",          "TERMINA",      "CHAMA",     "RETORNA",
      "RANDOMIZA",  "MENU",       "ANSIPARAUTF8", "UTF8PARAANSI", "HTTP",      "CODBASE64",
      "REMOVEQUOTED", "ADQUOTED", "DECODBASE64",
  };
  return std::find(std::begin(kAllowed), std::end(kAllowed), word) != std::end(kAllowed);
}

// One empty configuration directory for the whole fuzzing process.
const std::string& ConfigDir() {
  static const std::string* dir = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/morventa-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Broken("no temporary directory");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ConfigDir(), ignored);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

ConfigLocations Locations() { return ConfigLocations{ConfigDir(), ConfigDir(), ConfigDir(), ConfigDir()}; }

// Where the file readers find their inputs: one directory for the whole
// fuzzing process, each input written over the last.
const std::string& ReaderDir() {
  static const std::string* dir = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/morventa-readers-XXXXXX";
    if (!mkdtemp(pattern.data())) Broken("no temporary directory");
    std::filesystem::create_directory(pattern + "/orbela");
    std::filesystem::create_directory(pattern + "/etc");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ReaderDir(), ignored);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

void WriteInput(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Broken("the input cannot be written");
}

// The null output, counting the sample bytes it is given and checking the
// blocks the wave player hands over.
class CountingAudioOutput : public AudioOutput {
 public:
  explicit CountingAudioOutput(size_t* written) : written_(written) {}
  int Open(const AudioFormat& format) override {
    if (!PlayableFormat(format)) return kAudioBadFormat;
    open_ = true;
    return kAudioOk;
  }
  bool IsOpen() const override { return open_; }
  int Write(uint32_t tag, const uint8_t*, size_t count) override {
    if (!open_) Broken("a block written before the output opened");
    if (count == 0 || count > static_cast<size_t>(WavePlayer::kBlockSize)) Broken("block size");
    *written_ += count;
    finished_.push_back({tag, kAudioOk});
    return kAudioOk;
  }
  std::vector<FinishedBlock> TakeFinished() override { return std::exchange(finished_, {}); }
  void Reset() override {}
  void Close() override { open_ = false; }

 private:
  size_t* written_;
  bool open_ = false;
  std::vector<FinishedBlock> finished_;
};

// What a wave player may answer: played (or stopped), unreadable, or the
// output's refusal of the format.
void CheckPlayResult(int result) {
  if (result != 0 && result != -1 && result != kAudioBadFormat) Broken("play result");
}

}  // namespace

std::string ExecuteLineInput(std::string_view bytes) {
  RuntimeOptions options;
  options.locations = Locations();
  const auto display = std::make_shared<testing::DisplayRecord>();
  options.front_end = testing::RecordingFrontEnd(display);
  options.audio = MakeNullAudioOutput();
  options.params = {"um", "dois tres"};
  options.commands = &LanguageCommands();
  Runtime rt(std::move(options));
  RunLimits limits;
  limits.max_lines = kMaxExecutedLines;
  limits.max_text_bytes = kMaxTextBytes;
  limits.allow_command = AllowedCommand;
  try {
    // No StartUp: the voice's data is not what is being fuzzed, and without
    // it the start-up would end every run before its first line.
    ResetInterpreter(rt);
    int n = 0;
    while (n < kMaxScriptLines && !bytes.empty()) {
      const size_t end = std::min(bytes.find('\n'), bytes.size());
      StoreLine(rt, bytes.substr(0, end), ++n);
      bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    const RunOutcome result = RunScript(rt, limits);
    if (result.outcome != 0 && result.outcome != 1) Broken("run outcome");
    if (rt.interp.script.line_count() != 0) Broken("a script can run twice");
  } catch (const ConsoleClosed&) {
    // A key was needed and none came: the user closed the console.
  }
  return display->text;
}

void ScriptLoaderInput(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string err;
  const bool ok = SplitScript(std::string(bytes), lines, &err);
  if (ok != err.empty()) Broken("a message exactly when the load fails");
  if (lines.size() > static_cast<size_t>(ScriptStore::kMaxLines)) Broken("more lines than the store");
  for (const auto& line : lines) {
    if (line.find('\n') != std::string::npos) Broken("a line holds a line feed");
  }
  if (ok) {
    // Every line is one script line: storing them fills the store in order.
    ScriptStore store;
    for (size_t i = 0; i < lines.size(); ++i) store.StoreLine(lines[i], static_cast<int>(i + 1));
    if (store.line_count() != static_cast<int>(lines.size())) Broken("line count");
  }
}

void KeyDecoderInput(std::string_view bytes) {
  if (bytes.empty()) return;
  const unsigned char control = static_cast<unsigned char>(bytes[0]);
  bytes.remove_prefix(1);
  const bool alt_prefix = control & 1;
  const size_t read_size = 1 + (control >> 1) % 16;

  Config config(Locations());
  ConsoleWindow console(config, testing::RecordingFrontEnd(std::make_shared<testing::DisplayRecord>()));
  KeyDecoder decoder(alt_prefix);
  try {
    while (!bytes.empty()) {
      const size_t n = std::min(read_size, bytes.size());
      decoder.Feed(bytes.substr(0, n), console);
      bytes.remove_prefix(n);
      if (console.key_queue().size() > KeyQueue::kCapacity) Broken("key queue over capacity");
      while (console.KeyPending()) console.TakeKey();
    }
    decoder.Flush(console);
    if (decoder.pending()) Broken("bytes pending after a flush");
    while (console.KeyPending()) console.TakeKey();
  } catch (const ConsoleClosed&) {
    // Ctrl+Break or a close arrived among the keys.
  }
}

bool JpegPictureInput(std::string_view bytes) {
  const std::string path = ReaderDir() + "/imagem.jpg";
  WriteInput(path, bytes);
  Picture loaded;
  loaded.width = -1;
  const bool from_file = LoadPicture(path, &loaded);
  Picture decoded;
  decoded.width = -1;
  // A smaller limit than the loader's keeps a run quick on headers that
  // claim huge pictures; the loader's own limit is the same check.
  const bool from_memory = DecodeJpegPicture(
      {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 1 << 22, &decoded);
  if (!from_memory) {
    if (decoded.width != -1) Broken("a refused JPEG changed the picture");
    if (!from_file && loaded.width != -1) Broken("a refused file changed the picture");
    return false;
  }
  if (!from_file) Broken("the file refused what its bytes decode to");
  if (decoded.width <= 0 || decoded.height <= 0 ||
      decoded.pixels.size() != static_cast<size_t>(decoded.width) * decoded.height) {
    Broken("a picture whose pixels do not fill it");
  }
  if (loaded.pixels != decoded.pixels) Broken("the file and its bytes decode differently");
  return true;
}

bool BmpPictureInput(std::string_view bytes) {
  const std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::string path = ReaderDir() + "/imagem.bmp";
  WriteInput(path, bytes);
  Picture loaded;
  loaded.width = -1;
  const bool from_file = LoadBmpPicture(path, &loaded);
  Picture decoded;
  decoded.width = -1;
  const bool from_memory = DecodeBmpPicture(image, &decoded);
  if (from_file != from_memory) Broken("the file and its bytes decode differently");
  if (!from_memory) {
    if (loaded.width != -1 || decoded.width != -1) Broken("a refused file changed the picture");
    return false;
  }
  const std::optional<BmpFormat> format = ReadBmpFormat(image);
  if (!format) Broken("decoded without a format");
  if (format->bits_offset + static_cast<size_t>(format->rows) * format->stride > image.size())
    Broken("rows beyond the file");
  if (decoded.width <= 0 || decoded.height <= 0 ||
      decoded.pixels.size() != static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height))
    Broken("picture size");
  if (loaded.width != decoded.width || loaded.height != decoded.height ||
      loaded.pixels != decoded.pixels)
    Broken("the file and its bytes make different pictures");
  for (const uint32_t pixel : decoded.pixels) {
    if (pixel > 0xFFFFFF) Broken("a pixel beyond 0xRRGGBB");
  }
  return true;
}

size_t WaveFileInput(std::string_view bytes) {
  const std::string path = ReaderDir() + "/som.wav";
  WriteInput(path, bytes);
  Config config(Locations());
  ConsoleWindow console(config, testing::RecordingFrontEnd(std::make_shared<testing::DisplayRecord>()));
  size_t played = 0;
  size_t ignored = 0;
  WavePlayer player(console, std::make_unique<CountingAudioOutput>(&played));
  CheckPlayResult(player.PlayWaveFile(path));
  if (player.queued_blocks() != 0) Broken("blocks queued after the end was waited for");

  WavePlayer shortened(console, std::make_unique<CountingAudioOutput>(&ignored));
  shortened.set_cut_flag(true);
  shortened.set_fast_flag(true);
  CheckPlayResult(shortened.PlayWaveFile(path));
  if (shortened.queued_blocks() != 0) Broken("blocks queued after the end was waited for");

  WavePlayer in_memory(console, std::make_unique<CountingAudioOutput>(&ignored));
  CheckPlayResult(in_memory.PlayWaveImage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  while (in_memory.WaveBusy()) console.WaitEvents(0);
  return played;
}

std::string ConfigInput(std::string_view bytes) {
  const std::string& dir = ReaderDir();
  WriteInput(dir + "/orbela/Orbela.ini", bytes);
  // The legacy directory stays empty: the fallback looks there and finds
  // nothing, as on most machines.
  Config config(ConfigLocations{dir + "/orbela", dir + "/etc", "/opt/morventa/bin", dir});
  std::string read;
  const auto note = [&read](std::string_view section, std::string_view key, const std::string& value) {
    read.append(section).append(" ").append(key).append("=").append(value).append("\n");
  };

  // Keys read with the fallback and the "@" shorthands, whose readers take
  // the value as it is.
  static constexpr std::pair<const char*, const char*> kSettings[] = {
      {"QUINTERA", "DIRQUINTERA"}, {"QUINTERA", "NOTA"}, {"ORBELA", "PROG.HTM"},
      {"ORBELA", "PROG.TXT"},      {"ORBELA", "CONECTA_EM"},
  };
  for (const auto& [section, key] : kSettings) note(section, key, config.ReadSetting(section, key));
  note("VIDEO", "FONTE", config.PlainRead("VIDEO", "FONTE", "Lucida Console"));
  if (config.PlainRead("VIDEO", "FONTE", "").size() > 79) Broken("a plain key longer than 79");

  // The typed keys, each within the range its reader promises.
  note("TRADUTOR", "DIRLETRAS", config.LettersDir());
  note("TRADUTOR", "DIRDIFONES", config.DiphonesDir());
  const int wait_us = config.NetworkWaitMicroseconds();
  if (wait_us < 0 || wait_us > 999999) Broken("TIMEOUT_REDE out of range");
  note("ORBELA", "TIMEOUT_REDE", std::to_string(wait_us));
  note("ORBELA", "VERIFICA_CERTIFICADO", config.VerifyCertificates() ? "1" : "0");
  const int return_ms = config.ProgramReturnWaitMs();
  if (return_ms < 0 || return_ms > 1000) Broken("TEMPOESPERAPROGVOLTAR out of range");
  note("ORBELA", "TEMPOESPERAPROGVOLTAR", std::to_string(return_ms));
  const int speed = config.SpeedLevel();
  if (speed < 1 || speed > 5) Broken("VELOCIDADE out of range");
  note("TRADUTOR", "VELOCIDADE", std::to_string(speed));
  note("ORBELA", "LEGADO", config.ReadLegacyFlag() ? "1" : "0");
  const int braille = config.BrailleMode();
  if (braille < 0 || braille > 2) Broken("BRAILLE MODO out of range");
  note("BRAILLE", "MODO", std::to_string(braille));

  const VideoSettings video = config.ReadVideo();
  std::string colours;
  for (const int colour : video.colour_map) colours += std::to_string(colour) + ",";
  note("VIDEO", "TABCORES", colours);
  for (const int size : {video.letter_width, video.letter_height}) {
    if (size < 0 || size > 1000) Broken("letter size out of range");
  }
  if (video.letter_weight < 1 || video.letter_weight > 1000) Broken("PESOLETRA out of range");
  if (video.font_face.size() > 79) Broken("FONTE longer than 79");
  note("VIDEO", "ALTURALETRA", std::to_string(video.letter_height));

  const LowVisionSettings low = config.ReadLowVision();
  if (low.factor < 0 || low.factor > 10) Broken("AMPLIACAO out of range");
  for (const int colour : {low.letter_colour, low.background_colour, low.cursor_colour}) {
    if (colour < 0 || colour > 15) Broken("BAIXAVISAO colour out of range");
  }
  note("BAIXAVISAO", "AMPLIACAO", std::to_string(low.factor));

  // The synthesiser keys of the speed read, without the legacy fallback as
  // when LEGADO says no.
  config.set_legacy_fallback(false);
  note("SINTETIZADOR", "PAUSAPONTO", std::to_string(ReadSynthParams(config, speed).pause_point));
  return read;
}

namespace {

// A connection whose peer has sent bytes and ended its writing: ours is read
// from, the peer's end can still take what ours sends. The inputs are small
// enough for the socket's buffer.
struct SentPair {
  int ours;
  int peer;
};
SentPair PeerThatSent(std::string_view bytes) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) Broken("no socket pair");
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = send(ends[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) Broken("the socket pair took less than the input");
    sent += static_cast<size_t>(n);
  }
  shutdown(ends[1], SHUT_WR);
  return {ends[0], ends[1]};
}

}  // namespace

std::string SocketLinesInput(std::string_view bytes) {
  // All is sent, then the peer closes.
  const SentPair pair = PeerThatSent(bytes);
  close(pair.peer);
  Config config(Locations());
  ConsoleWindow console(config, testing::RecordingFrontEnd(std::make_shared<testing::DisplayRecord>()));
  NetworkSettings settings;
  SocketConnection connection(console, settings, Socket(pair.ours), nullptr);
  std::string lines;
  size_t taken = 0;
  for (std::string line; connection.ReadLine(line) == 0;) {
    if (line.find('\n') != std::string::npos) Broken("a line holding its line end");
    taken += line.size() + 1;
    if (taken > bytes.size() + 1) Broken("more read than was sent");
    lines += line;
    lines += '\n';
  }
  if (connection.DataAvailable() && connection.ReadLine(lines) == 0) Broken("a line after the end");
  return lines;
}

namespace {

// The download's voice: what it says, in order; a question is answered "n".
class RecordingDownloadVoice : public DownloadVoice {
 public:
  void WriteLineSpoken(std::string_view ansi_text) override { Note(ansi_text); }
  void SpeakText(std::string_view ansi_text) override { Note(ansi_text); }
  void PlayClick() override {}
  uint8_t ReadKeySpoken() override { return 'n'; }
  const std::string& said() const { return said_; }

 private:
  void Note(std::string_view text) {
    if (text.empty()) Broken("an empty message");
    if (text.find_first_of("\r\n") != std::string_view::npos) Broken("a message holding a line end");
    said_ += text;
    said_ += '\n';
  }
  std::string said_;
};

}  // namespace

std::string HttpDownloadInput(std::string_view bytes) {
  const uint8_t flags = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  if (!bytes.empty()) bytes.remove_prefix(1);
  std::vector<std::string_view> answers;
  for (size_t start = 0; start <= bytes.size();) {
    const size_t end = std::min(bytes.find(kNextAnswer, start), bytes.size());
    answers.push_back(bytes.substr(start, end - start));
    start = end + kNextAnswer.size();
  }
  // A part of the file already there, which the download resumes.
  const std::string path = ReaderDir() + "/trazido.bin";
  const size_t part = flags & 1 ? (flags >> 1 & 15) + 1 : 0;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (part > 0) WriteInput(path, std::string(part, 'x'));

  Config config(Locations());
  ConsoleWindow console(config, testing::RecordingFrontEnd(std::make_shared<testing::DisplayRecord>()));
  NetworkSettings settings;
  RecordingDownloadVoice voice;
  // Each request is answered by the next answer of the input and the end of
  // the connection; the request itself stays in the other end, read after.
  std::vector<int> servers;
  size_t asked = 0;
  const DownloadConnector connect = [&](const UrlParts&, uint16_t, std::string*) -> std::unique_ptr<SocketConnection> {
    if (asked == answers.size()) return nullptr;
    // Ten redirects and the text request after them at most.
    if (asked > 12) Broken("requests without end");
    const SentPair pair = PeerThatSent(answers[asked++]);
    servers.push_back(pair.peer);
    return std::make_unique<SocketConnection>(console, settings, Socket(pair.ours), nullptr);
  };
  DownloadRequest request;
  request.url = "http://127.0.0.1:8080/trazido.bin";
  request.destination = "trazido.bin";
  request.host_path = path;
  request.ticks = (flags & 0x40) != 0;
  request.user_agent = "morventa";
  const bool done = Download(console, voice, request, connect);

  // Every request the servers were sent is whole; a resumed file asks for
  // the bytes after its end.
  for (size_t i = 0; i < servers.size(); ++i) {
    std::string sent;
    char buffer[4096];
    for (ssize_t n; (n = recv(servers[i], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      sent.append(buffer, static_cast<size_t>(n));
    }
    close(servers[i]);
    if (!sent.starts_with("GET /") || !sent.ends_with("\r\n\r\n")) Broken("a request cut short");
    if (i == 0 && part > 0 && sent.find("Range: bytes=" + std::to_string(part) + "-\r\n") == std::string::npos) {
      Broken("a resumed file asked for the wrong bytes");
    }
  }
  std::error_code no_file;
  const auto size = std::filesystem::file_size(path, no_file);
  // Nothing is made up: the file holds what was there and the bodies,
  // lines of text given their CR and closed with an empty line at most.
  if (!no_file && size > part + 2 * bytes.size() + 4) Broken("more written than was received");
  return voice.said() + (done ? "feito\n" : "falhou\n");
}

std::string VoiceRulesInput(std::string_view bytes) {
  const std::string& dir = ReaderDir();
  const bool rules = bytes.empty() || (static_cast<unsigned char>(bytes[0]) & 1) == 0;
  if (!bytes.empty()) bytes.remove_prefix(1);
  WriteInput(dir + "/voz.regras", bytes);
  Transcriber transcriber;
  const std::string shipped = FUZZ_DATA_DIR;
  const bool loaded =
      transcriber.LoadRules(rules ? dir + "/voz.regras" : shipped + "/regras.rgr") &&
      transcriber.LoadExceptions(rules ? shipped + "/portug.exc" : dir + "/voz.regras");
  if (!loaded) Broken("a regular file of rules or exceptions refused");
  std::string out;
  for (const char* text : {"casa", "conex\xE3o exame aproximar", "Jo\xE3o e Maria foram \xE0 feira.",
                           "ch lh nh qu gu rr ss \xE7", "aeiou \xE1\xE9\xED\xF3\xFA \xE2\xEA\xF4 \xE3\xF5"}) {
    out += transcriber.TranscribeText(text);
    out += '\n';
  }
  return out;
}

std::string MarelWordsInput(std::string_view bytes) {
  RuleSet rules(RuleVariant::kMarel);
  ExceptionTable exceptions(RuleVariant::kMarel);
  const std::string shipped = std::string(FUZZ_DATA_DIR) + "/marel/portug";
  if (!rules.LoadRules(shipped + ".nrl") || !exceptions.LoadExceptions(shipped + ".exc")) {
    Broken("the Marel rules or exceptions refused");
  }
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= bytes.size() && words.size() < 64) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    words.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  const PhonemeList phonemes = WordsToPhonemes(words, rules, exceptions);
  // Every word has its header, in order, and the utterance ends at a boundary.
  if (phonemes.empty() || phonemes.back() != "__") Broken("no final boundary");
  size_t headers = 0;
  std::string out;
  for (const std::string& line : phonemes) {
    if (!line.empty() && line[0] == ';' && line.substr(1) == words[std::min(headers, words.size() - 1)]) {
      ++headers;
    }
    out += line;
    out += '\n';
  }
  if (headers != words.size()) Broken("a word without its header");
  return out;
}

std::string MarelTextInput(std::string_view bytes) {
  const bool text = bytes.empty() || (static_cast<unsigned char>(bytes[0]) & 1) == 0;
  if (!bytes.empty()) bytes.remove_prefix(1);
  AbbreviationTable abbreviations;
  std::string out;
  if (text) {
    if (!abbreviations.LoadAbbreviations(std::string(FUZZ_DATA_DIR) + "/marel/portug.abr"))
      Broken("the shipped abbreviations refused");
    out = Normalise(bytes, abbreviations);
    // Every number becomes words; our expansions hold no digits either.
    if (std::any_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; }))
      Broken("a digit left in the normalised text");
    return out;
  }
  const std::string path = ReaderDir() + "/voz.abr";
  WriteInput(path, bytes);
  if (!abbreviations.LoadAbbreviations(path)) Broken("a regular abbreviation file refused");
  if (abbreviations.size() > kAbbreviationCapacity) Broken("the abbreviation table overrun");
  for (const char* sentence : {"Sr. Silva, n\xBA 5, 1\xAA vez.", "CPF 1.000.000,5 - Av. X",
                               "a.b ... -7 10-12 21os."}) {
    out += Normalise(sentence, abbreviations);
    out += '\n';
  }
  return out;
}

namespace {

// An MBROLA line as TimePhonemes writes it: empty, a comment without control
// bytes, or a phoneme name, its duration and none or one pitch point, all
// separated by single blanks.
void CheckMbrolaLine(const std::string& line) {
  if (line.empty()) return;
  if (line[0] == ';') {
    for (char c : line)
      if (static_cast<unsigned char>(c) < ' ') Broken("a control byte in an MBROLA comment");
    return;
  }
  std::vector<std::string_view> fields;
  std::string_view rest = line;
  while (true) {
    const size_t blank = rest.find(' ');
    fields.push_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  if (fields.size() != 2 && fields.size() != 4) Broken("an MBROLA line of the wrong shape");
  for (char c : fields[0])
    if (static_cast<unsigned char>(c) <= ' ') Broken("a blank or control byte in a phoneme name");
  if (fields[0].empty()) Broken("a phoneme without name");
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].empty() || fields[i].size() > 10) Broken("an MBROLA number out of shape");
    for (char c : fields[i])
      if (c < '0' || c > '9') Broken("an MBROLA number that is not digits");
  }
  if (fields.size() == 4 && fields[3] == "0") Broken("a pitch point of 0 Hz");
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    lines.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string MarelProsodyInput(std::string_view bytes) {
  const unsigned char mode = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  if (!bytes.empty()) bytes.remove_prefix(1);
  const bool as_file = (mode & 1) == 0;

  ProsodyConfig config;
  std::vector<std::string> messages;
  const std::string path = as_file ? ReaderDir() + "/portug.pro" : std::string(FUZZ_DATA_DIR) + "/marel/portug.pro";
  if (as_file) WriteInput(path, bytes);
  const bool loaded = LoadProsody(path, config, messages);
  if (!as_file && (!loaded || !messages.empty())) Broken("the shipped prosody file refused");
  if (!loaded && messages.empty()) Broken("a refused prosody file without a message");
  for (const std::string& message : messages)
    if (message.empty()) Broken("an empty message");

  DiphoneList diphones;
  for (const std::string& line : SplitLines(bytes)) diphones.AddLine(line);
  diphones.Sort();

  std::vector<std::string> texts = {"O gato dorme.", "Voc\xEA vem? Sim, vou... agora!",
                                    "p\xE3o, leite e caf\xE9; \xE0 tarde: (talvez)"};
  if (!as_file) texts.emplace_back(bytes);

  // A stand-in for WordsToPhonemes: each letter of a word a phoneme, the
  // second one stressed, every word followed by its empty line.
  std::vector<std::string> phonemes;
  for (const std::string& text : texts) {
    const std::vector<std::string> classes = ClassifyWords(text, config);
    if (classes.empty() || classes[0] != "[--]") Broken("a class list that does not start at a boundary");
    const std::vector<std::string> annotated = AssignPatterns(classes, config);
    if (annotated.size() != classes.size()) Broken("a pattern line missing");
    for (const std::string& line : annotated) {
      if (line.size() < 4 || line[3] != '|') Broken("a pattern that is not three characters");
      for (size_t i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') Broken("a pattern that is not digits");
      phonemes.push_back(";" + line);
      const std::string_view word = std::string_view(line).substr(4);
      if (word.empty()) phonemes.emplace_back("__");
      for (size_t i = 0; i < word.size(); ++i)
        phonemes.push_back((i == 1 ? ">" : "") + std::string(1, word[i]));
      phonemes.emplace_back();
    }
  }
  // The input itself as a PhonemeList, as odd as it comes.
  if (!as_file) {
    for (std::string& line : SplitLines(bytes)) phonemes.push_back(std::move(line));
  }

  const SpeakingFactors factors = MakeSpeakingFactors(static_cast<int>(mode >> 1) % 13 - 1,
                                                      static_cast<int>(mode >> 4) - 8);
  std::string out;
  for (const std::string& line : TimePhonemes(phonemes, config, diphones, factors)) {
    CheckMbrolaLine(line);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace morventa::fuzz
