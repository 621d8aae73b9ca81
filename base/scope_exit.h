// Work that must happen however a scope ends: by a return, or by the
// ConsoleClosed that unwinds the whole program when the user closes the
// console in the middle of it.
#pragma once

#include <utility>

namespace morventa {

template <typename F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F on_exit) : on_exit_(std::move(on_exit)) {}
  ~ScopeExit() { on_exit_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F on_exit_;
};

}  // namespace morventa
