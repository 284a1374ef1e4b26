#pragma once
// The sysop's terminal keys as the BIOS delivers them: an ordinary key as its code, F1-F12, the
// cursor block and Alt+letter or digit as 0 and the PC scan code. Escape sequences the terminal
// description does not know are read here too, so no special key arrives as loose bytes.
#include <cstdint>
#include <functional>
#include <string>

namespace host {

// One key as ncurses reports it: a character, or a KEY_ code when isKeyCode.
struct TerminalKey {
  bool isKeyCode = false;
  uint32_t value = 0;
};

class KeyTranslator {
 public:
  // press receives each BIOS byte: a code, or 0 then a scan code.
  explicit KeyTranslator(std::function<void(uint8_t)> press) : press_(std::move(press)) {}

  void Feed(TerminalKey key);
  // No more keys came after the ones fed (the terminal's escape wait is over): a lone ESC is
  // the Esc key; an unfinished sequence is dropped.
  void EndOfBurst();

 private:
  enum class State { kNormal, kAfterEsc, kCsi, kSs3 };

  void FeedCharacter(uint32_t ch);
  void FeedKeyCode(uint32_t code);
  void FeedCsi(uint32_t ch);
  void FeedSs3(uint32_t ch);
  void Extended(uint8_t scanCode);

  std::function<void(uint8_t)> press_;
  State state_ = State::kNormal;
  std::string parameters_;
};

// The scan code of Alt with this character, 0 when there is none.
uint8_t AltScanCode(uint32_t ch);

}  // namespace host
