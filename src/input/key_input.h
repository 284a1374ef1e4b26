#pragma once
// The door's event loop: every wait for a key passes through DoorReadKey, which also keeps the
// status line's clock, the inactivity and time limits, the carrier watch and the sysop's keys.
#include <cstdint>
#include <string>

// A caller's CR LF comes as one CR, and an LF alone as a CR.
uint8_t DoorReadKey();

enum class KeySource { kLocal, kCaller };
struct DoorKey {
  uint8_t key;
  KeySource source;
};
// DoorReadKey that also tells whose key it is (chat puts each side's keys in its own half).
DoorKey DoorReadKeyAndSource();
// One line of at most maxLength characters (0 or less: 80) with echo, without the closing CR;
// the escape sequences of the caller's cursor and function keys are dropped whole.
void DoorReadLine(std::string& text, int16_t maxLength);
// The end of a remote session whose carrier is gone, with its message: a wait's, and chat's.
[[noreturn]] void EndForLostCarrier();
// Called when the local keyboard has a key: an ordinary key is returned, an extended one is
// served as a hot key and gives 0.
uint8_t ReadLocalKey();
