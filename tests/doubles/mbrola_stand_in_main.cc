// A stand-in for the `mbrola` program, with its command line and streams, for
// the tests of the voice: no diphones, only tones whose length and pitch are
// exactly those asked, so that a test can count every sample.
//
//   mbrola_stand_in [-e] [-v N] [-f N] [-t N] [-l N] DATABASE INPUT OUTPUT
//
// INPUT is "-" (standard input) or a file; OUTPUT is "-.raw" or "-.wav"
// (standard output) or a file ending ".raw" or ".wav". Samples are 16000 Hz,
// 16-bit little-endian, mono; a WAV stream's header comes first, at once,
// before any input is read. -v, -f, -t and -l are taken and ignored.
//
// Each input line, as it ends in LF (a CR before it is dropped):
//   ";..."                          a comment: nothing said
//   "#"                             what is held is written out now
//   "NAME DURATION [POS% PITCH]..." DURATION ms of a tone (silence for "_"),
//                                   its pitch going in straight lines from
//                                   point to point (held before the first
//                                   and after the last; a phoneme without
//                                   points keeps the last pitch, 120 Hz at
//                                   first): exactly round(DURATION x 16)
//                                   samples
// A line it cannot read ends it with status 1, unless -e was given: then it
// is skipped. Samples are held until "#", the end of the input, or 32768
// bytes; the end of the input ends it with status 0.
//
// DATABASE must be a readable file, or it says so on its standard error and
// ends with status 1 at once, as mbrola does. Its lines may ask, one setting
// a line:
//   crash-after N   read line N+1, log it, and die at once by SIGKILL (what
//                   it held is lost)
//   stall-after N   after N lines write out what it holds, then neither read
//                   nor write (for at most 60 s)
//   wave square     square waves in place of sines
//
// With MBROLA_STAND_IN_LOG set, every input line is appended to that file
// as it was received (without its line end), one line each, written before
// the line is answered.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr double kAmplitude = 8000;
constexpr size_t kHeld = 32768;

struct Settings {
  bool skip_errors = false;
  long crash_after = -1;
  long stall_after = -1;
  bool square = false;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "mbrola_stand_in: %s\n", message.c_str());
  std::exit(1);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void AddSample(std::string& out, int value) {
  const auto sample = static_cast<uint16_t>(static_cast<int16_t>(value));
  out += static_cast<char>(sample & 0xFF);
  out += static_cast<char>(sample >> 8);
}

void Add32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The header of a stream whose length is not known yet.
std::string WaveHeader(uint32_t data_bytes) {
  std::string header = "RIFF";
  Add32(header, data_bytes + 36);
  header += "WAVEfmt ";
  Add32(header, 16);
  header += std::string("\x01\x00\x01\x00", 4);  // PCM, mono
  Add32(header, kRate);
  Add32(header, kRate * 2);
  header += std::string("\x02\x00\x10\x00", 4);  // 2 bytes a sample, 16 bits
  header += "data";
  Add32(header, data_bytes);
  return header;
}

class Voice {
 public:
  Voice(bool square, int out) : square_(square), out_(out) {}

  // False when the line is not a phoneme line it can say.
  bool Say(const std::string& line) {
    std::istringstream words(line);
    std::string name;
    double duration;
    if (!(words >> name >> duration) || duration < 0) return false;
    std::vector<std::pair<double, double>> points;
    double position, pitch;
    while (words >> position) {
      if (!(words >> pitch) || pitch <= 0) return false;
      points.emplace_back(position, pitch);
    }
    if (!words.eof()) return false;
    const long count = std::lround(duration * kRate / 1000.0);
    const bool silent = name == "_";
    for (long i = 0; i < count; ++i) {
      const double here = 100.0 * static_cast<double>(i) / static_cast<double>(count);
      const double frequency = PitchAt(points, here);
      phase_ = std::fmod(phase_ + 2 * M_PI * frequency / kRate, 2 * M_PI);
      double value = silent ? 0 : std::sin(phase_);
      if (square_ && !silent) value = value >= 0 ? 1 : -1;
      AddSample(held_, static_cast<int>(std::lround(kAmplitude * value)));
    }
    if (!points.empty()) pitch_ = points.back().second;
    if (held_.size() >= kHeld) Flush();
    return true;
  }

  void Flush() {
    if (!held_.empty() && !WriteAll(out_, held_.data(), held_.size())) std::exit(1);
    written_ += held_.size();
    held_.clear();
  }

  size_t written() const { return written_; }

 private:
  double PitchAt(const std::vector<std::pair<double, double>>& points, double here) const {
    if (points.empty()) return pitch_;
    if (here <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
      const auto& [from_position, from_pitch] = points[i - 1];
      const auto& [to_position, to_pitch] = points[i];
      if (here <= to_position) {
        if (to_position <= from_position) return to_pitch;
        return from_pitch +
               (to_pitch - from_pitch) * (here - from_position) / (to_position - from_position);
      }
    }
    return points.back().second;
  }

  bool square_;
  int out_;
  double phase_ = 0;
  double pitch_ = 120;
  std::string held_;
  size_t written_ = 0;
};

Settings ReadDatabase(const std::string& path, Settings settings) {
  std::ifstream database(path);
  if (!database) Fail("cannot open the database " + path + ": " + std::strerror(errno));
  for (std::string line; std::getline(database, line);) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    if (key == "crash-after") settings.crash_after = std::stol(value);
    if (key == "stall-after") settings.stall_after = std::stol(value);
    if (key == "wave") settings.square = value == "square";
  }
  return settings;
}

void Log(int log, const std::string& line) {
  if (log < 0) return;
  const std::string entry = line + "\n";
  WriteAll(log, entry.data(), entry.size());
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-e") {
      settings.skip_errors = true;
    } else if (arg.size() >= 2 && arg[0] == '-' && std::strchr("vftl", arg[1]) != nullptr) {
      if (arg.size() == 2 && ++i >= argc) Fail("option " + arg + " needs a value");
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-.raw" && arg != "-.wav") {
      Fail("unknown option " + arg);
    } else {
      places.push_back(arg);
    }
  }
  if (places.size() != 3)
    Fail("usage: mbrola_stand_in [-e] [-v N] [-f N] [-t N] [-l N] DATABASE INPUT OUTPUT");
  settings = ReadDatabase(places[0], settings);

  FILE* input = places[1] == "-" ? stdin : std::fopen(places[1].c_str(), "r");
  if (!input) Fail("cannot open " + places[1]);
  const std::string& output_name = places[2];
  const bool wave = output_name.ends_with(".wav");
  if (!wave && !output_name.ends_with(".raw"))
    Fail("the output must end in .raw or .wav: " + output_name);
  const bool to_stdout = output_name == "-.raw" || output_name == "-.wav";
  const int out =
      to_stdout ? STDOUT_FILENO : open(output_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail("cannot write " + output_name);

  const char* log_path = std::getenv("MBROLA_STAND_IN_LOG");
  const int log = log_path ? open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;

  if (wave) {
    const std::string header = WaveHeader(0x7FFFFFFF - 36);
    if (!WriteAll(out, header.data(), header.size())) return 1;
  }

  Voice voice(settings.square, out);
  const auto stall = [&voice] {
    voice.Flush();
    alarm(60);
    for (;;) pause();
  };
  if (settings.stall_after == 0) stall();
  long lines = 0;
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&buffer, &capacity, input)) >= 0) {
    std::string line(buffer, static_cast<size_t>(length));
    if (line.ends_with('\n')) line.pop_back();
    if (line.ends_with('\r')) line.pop_back();
    Log(log, line);
    if (settings.crash_after >= 0 && lines == settings.crash_after) kill(getpid(), SIGKILL);
    ++lines;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') {
      // A comment or nothing.
    } else if (line.compare(first, 1, "#") == 0) {
      voice.Flush();
    } else if (!voice.Say(line.substr(first)) && !settings.skip_errors) {
      voice.Flush();
      Fail("cannot read the line \"" + line + "\"");
    }
    if (settings.stall_after >= 0 && lines == settings.stall_after) stall();
  }
  voice.Flush();
  std::free(buffer);
  if (wave && !to_stdout) {
    const std::string header = WaveHeader(static_cast<uint32_t>(voice.written()));
    if (pwrite(out, header.data(), header.size(), 0) < 0) return 1;
  }
  return 0;
}
