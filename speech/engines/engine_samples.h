// The samples an engine of ours has made (16-bit mono), on their way to the
// wave player: they wait here and go out as the player's blocks free up, at
// every pump of the console, so that speech goes on while the script does
// other things.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace morventa {

class ConsoleLink;
class WavePlayer;

class EngineSamples {
 public:
  EngineSamples(ConsoleLink& console, WavePlayer& wave) : console_(console), wave_(wave) {}

  void set_rate(int rate) { rate_ = rate; }
  void Append(const int16_t* samples, size_t count);
  bool empty() const { return bytes_.empty(); }
  size_t bytes() const { return bytes_.size(); }
  void Clear() { bytes_.clear(); }

  // Hands the wave player whole blocks while it has room; a shorter last
  // piece goes only once more_coming() says the engine has made everything,
  // padded with silence to `shortest` bytes. The wave player's shortening
  // and speeding up are for our recorded sounds: an engine's samples play as
  // made. A pending key calls stop, which ends the feeding. after_block runs
  // after each block, for an engine that makes more as it plays.
  void Feed(const std::function<bool()>& more_coming, const std::function<void()>& stop,
            const std::function<void()>& after_block = {}, size_t shortest = 0);

 private:
  ConsoleLink& console_;
  WavePlayer& wave_;
  int rate_ = 16000;
  std::deque<uint8_t> bytes_;
  std::vector<uint8_t> block_;
};

}  // namespace morventa
