// The translation engine of this machine as a script uses it: texts in
// Windows-1252 with CR LF line ends on the script's side, UTF-8 with "\n"
// towards the engine, and a translation that moves on at every wait of the
// console, so that the script can answer keys while it waits for one.
#pragma once

#include <string>
#include <string_view>

#include "base/console_link.h"
#include "platform/translation/local_translator.h"

namespace morventa {

class LocalTranslation {
 public:
  LocalTranslation(ConsoleLink& console, LocalTranslatorSettings settings);
  ~LocalTranslation();
  LocalTranslation(const LocalTranslation&) = delete;
  LocalTranslation& operator=(const LocalTranslation&) = delete;

  // See LocalTranslator: whether the pair is here, its programs started.
  LocalPairCheck Prepare(std::string_view from, std::string_view to) { return engine_.Prepare(from, to); }

  // Starts translating a text; CR LF, a lone CR and a lone LF are all line
  // breaks.
  void Begin(std::string_view from, std::string_view to, std::string_view ansi_text);
  // Waits up to timeout_ms for the translation to end, pumping the console;
  // a key pressed ends the wait at once and stays queued. Where it stands.
  LocalTranslator::State Wait(int timeout_ms);
  // The translation, once done: Windows-1252 (a character it lacks becomes
  // "?"), line breaks CR LF. Empty otherwise.
  std::string TakeResult();
  void Cancel() { engine_.Cancel(); }

  LocalTranslator& engine() { return engine_; }

 private:
  // Run at every pump of the console while a translation is under way.
  void Serve();

  ConsoleLink& console_;
  LocalTranslator engine_;
  int pump_hook_ = -1;
};

}  // namespace morventa
