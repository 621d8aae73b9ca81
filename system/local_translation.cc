#include "system/local_translation.h"

#include <algorithm>
#include <chrono>

#include "base/text_encoding.h"

namespace morventa {
namespace {

// How long one wait of the console lasts at most while a translation's
// pipes may have room again for what is still to be written: a full pipe
// wakes no one.
constexpr int kLookAgainMs = 10;

}  // namespace

LocalTranslation::LocalTranslation(ConsoleLink& console, LocalTranslatorSettings settings)
    : console_(console), engine_(std::move(settings)) {}

LocalTranslation::~LocalTranslation() {
  if (pump_hook_ >= 0) console_.RemovePumpHook(pump_hook_);
}

void LocalTranslation::Serve() {
  engine_.Poll();
  console_.WatchForHook(pump_hook_, engine_.descriptor());
}

void LocalTranslation::Begin(std::string_view from, std::string_view to, std::string_view ansi_text) {
  std::string text;
  text.reserve(ansi_text.size());
  for (size_t i = 0; i < ansi_text.size(); ++i) {
    if (ansi_text[i] == '\r') {
      text += '\n';
      if (i + 1 < ansi_text.size() && ansi_text[i + 1] == '\n') ++i;
    } else {
      text += ansi_text[i];
    }
  }
  engine_.Begin(from, to, AnsiToUtf8(text));
  // The translation moves on while the script speaks or waits elsewhere.
  if (pump_hook_ < 0) pump_hook_ = console_.AddPumpHook([this] { Serve(); });
  Serve();
}

LocalTranslator::State LocalTranslation::Wait(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    const LocalTranslator::State state = engine_.Poll();
    if (state != LocalTranslator::State::kWorking || console_.KeyPending()) return state;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return state;
    console_.WaitEvents(static_cast<int>(std::min<long long>(left, kLookAgainMs)));
  }
}

std::string LocalTranslation::TakeResult() {
  const std::string utf8 = engine_.TakeResult();
  std::string ansi = Utf8ToAnsi(utf8);
  std::string result;
  result.reserve(ansi.size() + ansi.size() / 32);
  for (char c : ansi) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace morventa
