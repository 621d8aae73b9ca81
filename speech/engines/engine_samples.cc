#include "speech/engines/engine_samples.h"

#include <algorithm>

#include "base/console_link.h"
#include "base/scope_exit.h"
#include "speech/wave_player.h"

namespace morventa {

void EngineSamples::Append(const int16_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto s = static_cast<uint16_t>(samples[i]);
    bytes_.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(s >> 8));
  }
}

void EngineSamples::Feed(const std::function<bool()>& more_coming, const std::function<void()>& stop,
                         const std::function<void()>& after_block, size_t shortest) {
  if (bytes_.empty()) return;
  const ScopeExit flags([this, cut = wave_.cut_flag(), fast = wave_.fast_flag()] {
    wave_.set_cut_flag(cut);
    wave_.set_fast_flag(fast);
  });
  wave_.set_cut_flag(false);
  wave_.set_fast_flag(false);
  while (!bytes_.empty() && wave_.queued_blocks() < WavePlayer::kMaxQueued) {
    if (console_.KeyPending()) {
      stop();
      return;
    }
    if (more_coming() && bytes_.size() < static_cast<size_t>(WavePlayer::kBlockSize)) return;
    const size_t n = std::min<size_t>(bytes_.size(), WavePlayer::kBlockSize);
    block_.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    if (block_.size() < shortest) block_.resize(shortest, 0);
    wave_.PlaySamples(block_.data(), block_.size(), rate_, 1, 16);
    if (after_block) after_block();
  }
}

}  // namespace morventa
