#pragma once
// The sysop's keys on their way to the PC's keyboard. Alt+D reaches outside the session (a shell
// as the door's user), so it passes only where the terminal cannot be the caller's; elsewhere it
// is refused and the PC never sees it.
#include <cstdint>
#include <functional>

namespace host {

class SysopKeyGate {
 public:
  // press receives the BIOS bytes that pass; refused is told of each key held back.
  SysopKeyGate(std::function<void(uint8_t)> press, std::function<void()> refused)
      : press_(std::move(press)), refused_(std::move(refused)) {}

  void AllowShell(bool allowed) { shellAllowed_ = allowed; }
  // One BIOS byte: a code, or 0 followed by a scan code.
  void Press(uint8_t code);

 private:
  std::function<void(uint8_t)> press_;
  std::function<void()> refused_;
  bool shellAllowed_ = false;
  bool extendedPending_ = false;
};

}  // namespace host
