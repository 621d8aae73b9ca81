// What the layers below the console may use of it. The program has one
// thread: whoever waits (the voice for a sound block, a socket for data) waits
// through the console, which meanwhile pumps its front end, runs the hooks of
// work that finishes elsewhere and queues the keys the user presses, so that
// a key can always interrupt. Speech and the network know this interface
// alone, never what shows the console.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morventa {

class ConsoleLink {
 public:
  virtual ~ConsoleLink() = default;

  // True when a key waits in the queue; pumps once without waiting.
  virtual bool KeyPending() = 0;
  // True when Escape is among the keys waiting, which stay there for the
  // program to read; pumps once without waiting. Lets a long wait below the
  // console give up when the user asks to.
  virtual bool EscapePending() = 0;
  // The next key byte, waiting for one as long as it takes.
  virtual uint8_t TakeKey() = 0;
  // Passes the time pumping, so the console stays alive.
  virtual void DelayMs(int ms) = 0;
  // Waits for console events up to timeout_ms.
  virtual void WaitEvents(int timeout_ms) = 0;

  // Work that finishes outside the program thread (sound blocks played by the
  // device) is noticed by hooks that run at every pump: KeyPending, DelayMs,
  // TakeKey's wait and WaitEvents. A hook may pump again; it must not add or
  // remove hooks while it runs. Returns the id that RemovePumpHook takes.
  virtual int AddPumpHook(std::function<void()> hook) = 0;
  virtual void RemovePumpHook(int id) = 0;
  // A descriptor whose input ends the console's wait at once, so that the
  // hook runs as soon as there is something for it (a synthesizer's
  // samples) rather than at the next pump; -1 watches none. Watch only what
  // the hook reads when it runs: a descriptor left readable would keep every
  // wait from waiting. Removing the hook stops the watch.
  virtual void WatchForHook(int hook_id, int fd) = 0;

  // Plain text on the grid (Windows-1252, control characters acting), for the
  // few messages lower layers give themselves: PutText only draws,
  // ConsoleOutput draws and pumps.
  virtual void PutText(std::string_view ansi_bytes) = 0;
  virtual void ConsoleOutput(std::string_view ansi_bytes) = 0;
  // Reads a line from the keys with a plain echo; returns it with CR LF.
  virtual std::string BasicLineInput() = 0;
  // A text the console's voice says without writing it, told while that
  // voice is off, so that a stream of the console's text carries it to the
  // user's own screen reader (Windows-1252).
  virtual void SpokenOnly(std::string_view /*ansi_text*/) {}
};

}  // namespace morventa
