#include "speech/marel/marel_voice.h"

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "speech/marel/phonemes.h"

namespace morventa {

bool MarelVoice::Load(const MarelSettings& settings, std::vector<std::string>* messages) {
  const std::string base = AnsiToUtf8(settings.dir + settings.base);
  rules_.FreeRules();
  exceptions_.Clear();
  abbreviations_.Clear();
  diphones_.Clear();
  if (!rules_.LoadRules(base + ".nrl")) return false;
  if (!exceptions_.LoadExceptions(base + ".exc")) return false;
  if (!abbreviations_.LoadAbbreviations(base + ".abr")) return false;
  std::vector<std::string> said;
  const bool prosody = LoadProsody(base + ".pro", prosody_, said);
  if (messages) messages->insert(messages->end(), said.begin(), said.end());
  if (!prosody) return false;
  return diphones_.Load(base + ".dfn");
}

std::vector<std::string> MarelVoice::Lines(std::string_view ansi_text) const {
  const std::string text = Trim(ansi_text);
  if (text.empty()) return {};
  const std::string normalised = Normalise(text, abbreviations_);
  const std::vector<std::string> patterns = AssignPatterns(ClassifyWords(normalised, prosody_), prosody_);
  return TimePhonemes(WordsToPhonemes(patterns, rules_, exceptions_), prosody_, diphones_, factors_);
}

}  // namespace morventa
