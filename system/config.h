// The shared configuration file Orbela.ini: where it is, how keys are read,
// the path shorthands, and the keys this program reads with their defaults.
// Every read sees the file as it is then: the keys are kept between reads
// only while the file is provably unchanged.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/front_end.h"

namespace morventa {

// Where things are, Windows-1252 as the script sees names; found by the
// program's entry.
struct ConfigLocations {
  std::string user_dir;      // $XDG_CONFIG_HOME/Orbela or ~/.config/Orbela
  std::string system_dir;    // holds the legacy Orbela.ini (/etc)
  std::string program_dir;   // directory of the running executable
  std::string home_dir;      // the user's home, what "~/" stands for (UTF-8)
};

struct LowVisionSettings {
  int factor = 0;
  int letter_colour = 14;
  int background_colour = 6;
  int cursor_colour = 3;
};

// The MBROLA voice's [MARELTTS] keys, as configured (empty: not set). The
// database is a name or a path as the user wrote it; the synthesizer
// resolves it.
struct MarelSettings {
  std::string program;   // MBROLA: the synthesizer program
  std::string database;  // MBROLA_DB
  std::string dir;       // DIR: the voice's data files, with a final "/"
  std::string base;      // BASE: their base name
};

class Config {
 public:
  explicit Config(ConfigLocations locations);

  // The directory holding Orbela.ini, found anew at every read.
  std::string ConfigDirectory() const;

  // A key with the legacy fallback and the "@" shorthands; empty when absent.
  std::string ReadSetting(std::string_view section, std::string_view key) const;

  // A key read without fallback or shorthands, cut to 79 characters; the
  // fallback stands only for an absent key (a key set to nothing reads empty).
  std::string PlainRead(std::string_view section, std::string_view key,
                        std::string_view fallback) const;

  bool legacy_fallback() const { return legacy_fallback_; }
  void set_legacy_fallback(bool on) { legacy_fallback_ = on; }

  const ConfigLocations& locations() const { return locations_; }

  // Typed keys, with the defaults users get without any Orbela.ini.
  std::string LettersDir() const;      // TRADUTOR DIRLETRAS
  std::string DiphonesDir() const;     // TRADUTOR DIRDIFONES
  std::string ScriptSoundsDir() const; // QUINTERA DIRQUINTERA
  int NetworkWaitMicroseconds() const; // ORBELA TIMEOUT_REDE
  // ORBELA VERIFICA_CERTIFICADO: on unless it says "0" or "N…".
  bool VerifyCertificates() const;
  // ORBELA CONECTA_EM: "HOST:PORT:OTHERHOST:OTHERPORT" entries separated
  // by ";", sending connections for HOST:PORT to OTHERHOST:OTHERPORT.
  std::string ConnectTo() const;
  int ProgramReturnWaitMs() const;     // ORBELA TEMPOESPERAPROGVOLTAR
  int SpeedLevel() const;              // TRADUTOR VELOCIDADE
  // TRADUTOR SERVICO: "LOCAL" (any case) translates on this machine; absent
  // or anything else, the web service.
  bool TranslatesLocally() const;
  bool ReadLegacyFlag() const;         // ORBELA LEGADO
  VideoSettings ReadVideo() const;
  LowVisionSettings ReadLowVision() const;
  int BrailleMode() const;             // BRAILLE MODO
  // MARELTTS MBROLA, MBROLA_DB, DIR (default: our own data), BASE ("portug").
  MarelSettings ReadMarel() const;

  // Where this program's own data lives when no key says otherwise.
  std::string DataDir() const;

 private:
  // The keys of one file as last read, and what the file looked like then.
  struct ParsedFile {
    struct stat status {};
    struct timespec read_at {};
    // "SECTION\nKEY" upper-cased, to the first value given in the file.
    std::unordered_map<std::string, std::string> values;
  };

  // The key's value, or nothing when the file, section or key is absent.
  std::optional<std::string> RawRead(const std::string& file, std::string_view section,
                                     std::string_view key) const;
  // The file's keys, read again only when it may have changed.
  const ParsedFile* Parsed(const std::string& file) const;
  std::string ExpandShorthands(std::string value) const;

  ConfigLocations locations_;
  mutable std::unordered_map<std::string, ParsedFile> parsed_;
  bool legacy_fallback_ = true;  // until the speech start-up reads LEGADO
};

// "SIM"-style yes: first character, upper-cased, is "S".
bool IsYes(std::string_view value);

}  // namespace morventa
