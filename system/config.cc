#include "system/config.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/text_encoding.h"
#include "base/text_rules.h"

namespace morventa {
namespace {

constexpr size_t kSettingLimit = 254;  // what a 255-byte buffer holds
constexpr size_t kPlainLimit = 79;     // what an 80-byte buffer holds

bool FileExists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string ParentDir(const std::string& dir) {
  const size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return dir.substr(0, slash);
}

// A TABCORES entry: decimal digits, perhaps signed, perhaps after blanks.
std::optional<int> DecimalEntry(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t digits = i + (i < text.size() && (text[i] == '-' || text[i] == '+') ? 1 : 0);
  if (digits == text.size()) return std::nullopt;
  for (size_t k = digits; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  const auto n = ToInteger(text);
  if (!n) return std::nullopt;
  return *n;
}

// An integer key within [low, high], or the fallback.
int NumberIn(const std::string& value, int low, int high, int fallback) {
  const auto n = ToInteger(value);
  if (!n || *n < low || *n > high) return fallback;
  return *n;
}

}  // namespace

bool IsYes(std::string_view value) {
  return !value.empty() && UpperChar(static_cast<unsigned char>(value[0])) == 'S';
}

Config::Config(ConfigLocations locations) : locations_(std::move(locations)) {}

std::string Config::ConfigDirectory() const {
  const std::string user_file = locations_.user_dir + "/Orbela.ini";
  if (!FileExists(AnsiToUtf8(user_file)) &&
      FileExists(AnsiToUtf8(locations_.system_dir + "/Orbela.ini")))
    return locations_.system_dir;
  return locations_.user_dir;
}

namespace {

std::string KeyName(std::string_view section, std::string_view key) {
  std::string name = UpperText(section);
  name += '\n';
  name += UpperText(key);
  return name;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The file is the one read before, unchanged since. A change keeps the size
// and the modification time only when it comes within the file system's
// clock tick of the reading, so a file changed shortly before it was read is
// read again until that time has passed.
bool Unchanged(const struct stat& now, const struct stat& then, const timespec& read_at) {
  constexpr time_t kSettleSeconds = 2;
  return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
         SameTime(now.st_mtim, then.st_mtim) && SameTime(now.st_ctim, then.st_ctim) &&
         read_at.tv_sec - then.st_mtim.tv_sec >= kSettleSeconds &&
         read_at.tv_sec - then.st_ctim.tv_sec >= kSettleSeconds;
}

}  // namespace

const Config::ParsedFile* Config::Parsed(const std::string& file) const {
  const std::string path = AnsiToUtf8(file);
  struct stat now;
  if (::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
    parsed_.erase(file);
    return nullptr;
  }
  if (const auto known = parsed_.find(file);
      known != parsed_.end() && Unchanged(now, known->second.status, known->second.read_at)) {
    return &known->second;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    parsed_.erase(file);
    return nullptr;
  }
  ParsedFile parsed;
  clock_gettime(CLOCK_REALTIME, &parsed.read_at);
  parsed.status = now;
  std::string raw;
  std::string section = "\n";  // none yet: keys before the first header belong to none
  bool first = true;
  while (std::getline(in, raw)) {
    if (first && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    first = false;
    const std::string line = Trim(BoundaryToAnsi(raw));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // A header without its "]" opens no section either.
      section = close != std::string::npos ? Trim(std::string_view(line).substr(1, close - 1)) : "\n";
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || section == "\n") continue;
    std::string value = Trim(std::string_view(line).substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    // The first value of a key is the one a read finds.
    parsed.values.emplace(KeyName(section, TrimView(std::string_view(line).substr(0, eq))), std::move(value));
  }
  return &(parsed_[file] = std::move(parsed));
}

std::optional<std::string> Config::RawRead(const std::string& file, std::string_view section,
                                           std::string_view key) const {
  const ParsedFile* parsed = Parsed(file);
  if (!parsed) return std::nullopt;
  const auto found = parsed->values.find(KeyName(section, key));
  if (found == parsed->values.end()) return std::nullopt;
  return found->second;
}

std::string Config::ReadSetting(std::string_view section, std::string_view key) const {
  std::string value = RawRead(ConfigDirectory() + "/Orbela.ini", section, key).value_or("");
  if (value.empty() && legacy_fallback_)
    value = RawRead(locations_.system_dir + "/Orbela.ini", section, key).value_or("");
  if (value.size() > kSettingLimit) value.resize(kSettingLimit);
  return ExpandShorthands(std::move(value));
}

std::string Config::PlainRead(std::string_view section, std::string_view key,
                              std::string_view fallback) const {
  std::string value =
      RawRead(ConfigDirectory() + "/Orbela.ini", section, key).value_or(std::string(fallback));
  if (value.size() > kPlainLimit) value.resize(kPlainLimit);
  return value;
}

// "@" alone is the program directory; "@@/" the configuration directory;
// "@/" the environment's program directory (PGMORBELA). Text put in by a
// replacement is never scanned again, so a value naming itself cannot loop.
std::string Config::ExpandShorthands(std::string value) const {
  if (value == "@") return locations_.program_dir;
  if (value.find('@') == std::string::npos) return value;
  struct Piece {
    std::string text;
    bool inserted;
  };
  std::vector<Piece> pieces{{value, false}};
  const auto replace_all = [&pieces](std::string_view token, const std::string& with) {
    std::vector<Piece> out;
    for (auto& piece : pieces) {
      if (piece.inserted) {
        out.push_back(std::move(piece));
        continue;
      }
      size_t from = 0, at;
      while ((at = piece.text.find(token, from)) != std::string::npos) {
        out.push_back({piece.text.substr(from, at - from), false});
        out.push_back({with, true});
        from = at + token.size();
      }
      out.push_back({piece.text.substr(from), false});
    }
    pieces = std::move(out);
  };
  const auto has_token = [&pieces](std::string_view token) {
    for (const auto& piece : pieces)
      if (!piece.inserted && piece.text.find(token) != std::string::npos) return true;
    return false;
  };
  if (has_token("@@/")) replace_all("@@/", ConfigDirectory() + "/");
  if (has_token("@/")) {
    // The environment's program directory, read without expansion: a value that
    // is empty or itself uses "@" stands for our own program directory.
    std::string pgm = RawRead(ConfigDirectory() + "/Orbela.ini", "ORBELA", "PGMORBELA").value_or("");
    if (pgm.empty() && legacy_fallback_)
      pgm = RawRead(locations_.system_dir + "/Orbela.ini", "ORBELA", "PGMORBELA").value_or("");
    if (pgm.empty() || pgm.find('@') != std::string::npos) pgm = locations_.program_dir;
    while (pgm.size() > 1 && pgm.back() == '/') pgm.pop_back();
    // While an "@/" is left, its value's first "@" gives way (the slash stays).
    while (has_token("@/")) {
      for (size_t k = 0; k < pieces.size(); ++k) {
        const size_t at = pieces[k].inserted ? std::string::npos : pieces[k].text.find('@');
        if (at == std::string::npos) continue;
        Piece before{pieces[k].text.substr(0, at), false};
        Piece after{pieces[k].text.substr(at + 1), false};
        pieces[k] = {pgm, true};
        pieces.insert(pieces.begin() + static_cast<long>(k) + 1, std::move(after));
        pieces.insert(pieces.begin() + static_cast<long>(k), std::move(before));
        break;
      }
    }
  }
  std::string out;
  for (const auto& piece : pieces) out += piece.text;
  return out;
}

std::string Config::DataDir() const {
  return ParentDir(locations_.program_dir) + "/share/morventa-light";
}

std::string Config::LettersDir() const {
  std::string v = ReadSetting("TRADUTOR", "DIRLETRAS");
  return v.empty() ? DataDir() + "/som/letras" : v;
}

std::string Config::DiphonesDir() const {
  std::string v = ReadSetting("TRADUTOR", "DIRDIFONES");
  return v.empty() ? DataDir() + "/som/difones" : v;
}

MarelSettings Config::ReadMarel() const {
  MarelSettings marel;
  marel.program = ReadSetting("MARELTTS", "MBROLA");
  marel.database = ReadSetting("MARELTTS", "MBROLA_DB");
  marel.dir = ReadSetting("MARELTTS", "DIR");
  if (marel.dir.empty()) marel.dir = DataDir() + "/marel";
  if (marel.dir.back() != '/') marel.dir += '/';
  marel.base = ReadSetting("MARELTTS", "BASE");
  if (marel.base.empty()) marel.base = "portug";
  return marel;
}

std::string Config::ScriptSoundsDir() const { return ReadSetting("QUINTERA", "DIRQUINTERA"); }

int Config::NetworkWaitMicroseconds() const {
  const auto n = ToInteger(ReadSetting("ORBELA", "TIMEOUT_REDE"));
  // One readiness wait is meant to be short: a negative wait or one of a
  // second or more is held to the nearest the wait can be.
  return n ? std::clamp(*n, 0, 999999) : 20000;
}

bool Config::VerifyCertificates() const {
  const std::string v = ReadSetting("ORBELA", "VERIFICA_CERTIFICADO");
  return v.empty() || (v[0] != '0' && UpperChar(static_cast<unsigned char>(v[0])) != 'N');
}

std::string Config::ConnectTo() const { return ReadSetting("ORBELA", "CONECTA_EM"); }

int Config::ProgramReturnWaitMs() const {
  return NumberIn(ReadSetting("ORBELA", "TEMPOESPERAPROGVOLTAR"), 0, 1000, 1000);
}

bool Config::TranslatesLocally() const { return EqualsUpper(Trim(ReadSetting("TRADUTOR", "SERVICO")), "LOCAL"); }

int Config::SpeedLevel() const { return NumberIn(ReadSetting("TRADUTOR", "VELOCIDADE"), 1, 5, 3); }

bool Config::ReadLegacyFlag() const { return IsYes(ReadSetting("ORBELA", "LEGADO")); }

VideoSettings Config::ReadVideo() const {
  VideoSettings v;
  for (int i = 0; i < 16; ++i) v.colour_map[i] = i;
  std::string table = PlainRead("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  table += ',';
  size_t from = 0;
  for (int i = 0; i < 16; ++i) {
    const size_t comma = table.find(',', from);
    if (comma == std::string::npos) break;
    const auto n = DecimalEntry(std::string_view(table).substr(from, comma - from));
    if (!n) break;
    v.colour_map[i] = *n;
    from = comma + 1;
  }
  v.colours_fixed = IsYes(PlainRead("VIDEO", "CORESFIXAS", "N"));
  v.fast_scroll = IsYes(PlainRead("VIDEO", "LENTO", "N"));
  const int back = NumberIn(PlainRead("VIDEO", "CORFUNDO", "0"), INT32_MIN, INT32_MAX, 0);
  const int fore = NumberIn(PlainRead("VIDEO", "CORLETRA", "15"), INT32_MIN, INT32_MAX, 15);
  // CORFUNDO x 16 + CORLETRA taken as one byte, out-of-range values included.
  v.initial_attribute =
      static_cast<uint8_t>((static_cast<unsigned>(back) << 4) + static_cast<unsigned>(fore));
  v.font_face = PlainRead("VIDEO", "FONTE", "Lucida Console");
  v.letter_width = NumberIn(PlainRead("VIDEO", "LARGURALETRA", ""), 1, 1000, 0);
  v.letter_height = NumberIn(PlainRead("VIDEO", "ALTURALETRA", ""), 1, 1000, 0);
  v.letter_weight = NumberIn(PlainRead("VIDEO", "PESOLETRA", "700"), 1, 1000, 700);
  v.normal_size = IsYes(PlainRead("VIDEO", "CANTOTELA", "SIM"));
  return v;
}

LowVisionSettings Config::ReadLowVision() const {
  LowVisionSettings s;
  const std::string factor = ReadSetting("BAIXAVISAO", "AMPLIACAO");
  s.factor = factor.empty() ? 0 : NumberIn(factor, 0, 10, 3);
  s.letter_colour = NumberIn(ReadSetting("BAIXAVISAO", "CORLETRA"), 0, 15, 14);
  s.background_colour = NumberIn(ReadSetting("BAIXAVISAO", "CORFUNDO"), 0, 15, 6);
  s.cursor_colour = NumberIn(ReadSetting("BAIXAVISAO", "CORCURSOR"), 0, 15, 3);
  return s;
}

int Config::BrailleMode() const {
  const std::string v = PlainRead("BRAILLE", "MODO", "0");
  const int mode = v.empty() ? 0 : (static_cast<unsigned char>(v[0]) & 3);
  return mode == 3 ? 1 : mode;
}

}  // namespace morventa
