// A Braille display for the tests: BRLTTY itself runs with its virtual
// driver and a BrlAPI server on 127.0.0.1 with a key of the test's own, and
// this object plays the display at the driver's other end. It says how many
// cells it has, keeps the last cells BRLTTY showed, and presses keys (the
// driver's command names: "LnUp", "LnDn", "FWinLt", "PassDots 0x103" ...).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morventa::testing {

class VirtualBrailleDisplay {
 public:
  explicit VirtualBrailleDisplay(int cells = 40);
  ~VirtualBrailleDisplay();
  VirtualBrailleDisplay(const VirtualBrailleDisplay&) = delete;
  VirtualBrailleDisplay& operator=(const VirtualBrailleDisplay&) = delete;

  // Starts BRLTTY and connects to it as the display; false, with the reason,
  // when BRLTTY is not installed or does not come up.
  bool Start(std::string* why);
  // Ends BRLTTY, as a restart or an uninstall would; Start brings it back on
  // the same addresses.
  void Stop();

  // What a program needs to reach this server.
  std::map<std::string, std::string> Environment() const;

  // The cells shown now, one dot pattern per cell (dot n as bit n - 1).
  std::vector<uint8_t> cells() const;
  // Waits until the cells satisfy done; false at the deadline.
  bool WaitForCells(const std::function<bool(const std::vector<uint8_t>&)>& done,
                    int timeout_ms = 10000) const;
  bool WaitForCells(const std::vector<uint8_t>& expected, int timeout_ms = 10000) const {
    return WaitForCells([&](const std::vector<uint8_t>& c) { return c == expected; }, timeout_ms);
  }
  // Waits until these cells have been shown, now or since the last Forget.
  bool WaitForShown(const std::vector<uint8_t>& expected, int timeout_ms = 10000) const;
  void Forget();
  // Presses a key of the display.
  void Press(const std::string& command);

  // The cells of a row of "dots" text: "12 14" is b, c; "_" a blank cell;
  // blanks added up to the display's width.
  std::vector<uint8_t> Cells(const std::string& dots) const;
  // Cells as the driver writes them, for messages.
  static std::string Describe(const std::vector<uint8_t>& cells);

 private:
  void Reader();

  int cell_count_;
  std::string dir_;
  int driver_port_ = 0;
  int api_port_ = 0;
  int pid_ = -1;
  int socket_ = -1;
  static constexpr int64_t kPressGapMs = 100;
  int64_t last_press_ms_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<uint8_t> cells_;
  std::vector<std::vector<uint8_t>> shown_;
};

}  // namespace morventa::testing
