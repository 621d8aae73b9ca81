// The Marel voice's text side, whole: a console text in, the phoneme lines
// MBROLA reads out (normalisation, word classes, intonation patterns,
// letters to phonemes, durations and pitch). Its data files are the voice's
// own: DIR + BASE + ".nrl", ".exc", ".abr", ".pro" and ".dfn".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "speech/letter_rules.h"
#include "speech/marel/normalisation.h"
#include "speech/marel/prosody.h"
#include "system/config.h"

namespace morventa {

class MarelVoice {
 public:
  MarelVoice() = default;
  MarelVoice(const MarelVoice&) = delete;
  MarelVoice& operator=(const MarelVoice&) = delete;

  // Reads the five files, in the order rules, exceptions, abbreviations,
  // prosody, diphone list; false at the first that fails. messages receives
  // what the prosody file's reader has to say (Windows-1252), for the user.
  bool Load(const MarelSettings& settings, std::vector<std::string>* messages);
  // The user's rate (0..10) and pitch, as the engine keys give them.
  void SetFactors(int rate, int pitch) { factors_ = MakeSpeakingFactors(rate, pitch); }

  // The MBROLA lines of a Windows-1252 text; none for a text of blanks.
  std::vector<std::string> Lines(std::string_view ansi_text) const;

 private:
  RuleSet rules_{RuleVariant::kMarel};
  ExceptionTable exceptions_{RuleVariant::kMarel};
  AbbreviationTable abbreviations_;
  ProsodyConfig prosody_;
  DiphoneList diphones_;
  SpeakingFactors factors_;
};

}  // namespace morventa
