// TRADUZ: texts translated on this machine, with nothing sent anywhere.
//
//   TRADUZ SERVICO v                 v := "LOCAL" when the configuration asks
//                                    for the local engine ([TRADUTOR]
//                                    SERVICO=LOCAL), "WEB" otherwise
//   TRADUZ PREPARA origem destino v  whether the pair is here (CHECA: 0 yes,
//                                    1 no such pair, 2 not installed, and v
//                                    the Debian packages to install); its
//                                    programs start now
//   TRADUZ PEDE origem destino texto starts translating the text
//   TRADUZ OBSERVA v [ms]            v := 0 under way, 1 done, 2 the engine
//                                    ended without it, 3 it stopped
//                                    answering; waits up to ms milliseconds
//                                    (at most 1000) for the end, less when a
//                                    key is pressed
//   TRADUZ RECEBE v                  v := the translation, once done
//   TRADUZ CANCELA                   gives up the translation under way
//
// Languages are the two-letter codes the web service takes (pt, es, en, fr,
// it). A script answers keys between its waits, as it does for a peer.
#include <string>
#include <string_view>

#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"

namespace morventa {
namespace {

constexpr int32_t kLongestWaitMs = 1000;

bool Service(Runtime& rt, std::string_view args) {
  const auto v = TakeVariable(rt, args);
  if (!v || !TrimView(args).empty()) return false;
  rt.interp.variables.Slot(*v) = rt.config.TranslatesLocally() ? "LOCAL" : "WEB";
  return true;
}

// The two languages, as codes in small letters.
bool TakeLanguages(Runtime& rt, std::string_view& args, std::string& from, std::string& to) {
  if (!EvaluateValue(rt, args, from) || !EvaluateValue(rt, args, to)) return false;
  for (std::string* code : {&from, &to}) *code = SimpleLowerText(Trim(*code));
  return true;
}

bool Prepare(Runtime& rt, std::string_view args) {
  std::string from, to;
  if (!TakeLanguages(rt, args, from, to)) return false;
  const auto v = TakeVariable(rt, args);
  if (!v || !TrimView(args).empty()) return false;
  const LocalPairCheck check = rt.translation.Prepare(from, to);
  std::string packages;
  for (const auto& package : check.packages) packages += (packages.empty() ? "" : " ") + package;
  rt.interp.variables.Slot(*v) = packages;
  rt.operation_status = check.status == LocalPairStatus::kReady   ? 0
                        : check.status == LocalPairStatus::kNoPair ? 1
                                                                   : 2;
  return true;
}

bool Ask(Runtime& rt, std::string_view args) {
  std::string from, to, text;
  if (!TakeLanguages(rt, args, from, to) || !EvaluateValue(rt, args, text)) return false;
  if (!TrimView(args).empty()) return false;
  rt.translation.Begin(from, to, text);
  return true;
}

bool Observe(Runtime& rt, std::string_view args) {
  const auto v = TakeVariable(rt, args);
  if (!v) return false;
  int32_t wait_ms = 0;
  args = TrimView(args);
  if (!args.empty() && !EvaluateInteger(rt, args, wait_ms)) return false;
  if (!TrimView(args).empty()) return false;
  using State = LocalTranslator::State;
  const State state = rt.translation.Wait(std::clamp(wait_ms, 0, kLongestWaitMs));
  // Nothing asked, or given up: nothing will come either.
  const char* text = state == State::kWorking ? "0"
                     : state == State::kDone  ? "1"
                     : state == State::kSilent ? "3"
                                               : "2";
  rt.interp.variables.Slot(*v) = text;
  return true;
}

bool Receive(Runtime& rt, std::string_view args) {
  const auto v = TakeVariable(rt, args);
  if (!v || !TrimView(args).empty()) return false;
  std::string result = rt.translation.TakeResult();
  if (!FitsInVariable(rt, result.size())) return false;
  rt.interp.variables.Slot(*v) = std::move(result);
  return true;
}

bool Cancel(Runtime& rt, std::string_view args) {
  if (!TrimView(args).empty()) return false;
  rt.translation.Cancel();
  return true;
}

struct TranslationSubcommand {
  std::string_view word;
  bool (*run)(Runtime&, std::string_view rest);
};

constexpr TranslationSubcommand kSubcommands[] = {
    {"SERVICO", Service}, {"SERVI\xC7O", Service},  // SERVIÇO
    {"PREPARA", Prepare}, {"PEDE", Ask},
    {"OBSERVA", Observe}, {"RECEBE", Receive},  {"CANCELA", Cancel},
};

bool TraduzCommand(Runtime& rt, std::string_view args) {
  for (const auto& sub : kSubcommands) {
    if (!StartsWithUpper(args, sub.word)) continue;
    std::string_view rest = args.substr(sub.word.size());
    // The word ends at a blank: "PEDEM" is none of ours.
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return false;
    return sub.run(rt, TrimView(rest));
  }
  return false;
}

constexpr Command kCommandRows[] = {
    {"TRADUZ", TraduzCommand},
};

}  // namespace

std::span<const Command> TranslationCommands() { return kCommandRows; }

}  // namespace morventa
