#pragma once
// The door's event loop: every wait for a key passes through DoorReadKey, which also keeps the
// status line's clock, the inactivity and time limits, the carrier watch and the sysop's keys.
#include <cstdint>
#include <string>

// A caller's CR LF comes as one CR, an LF alone as a CR, and the escape sequence of a cursor,
// function or Alt key as one ESC.
uint8_t DoorReadKey();

enum class KeySource { kLocal, kCaller };
struct DoorKey {
  uint8_t key;
  KeySource source;
};
// DoorReadKey that also tells whose key it is (chat puts each side's keys in its own half).
DoorKey DoorReadKeyAndSource();
// One line of at most maxLength characters (0 or less: 80) with echo, without the closing CR;
// control keys other than BS and CR are dropped, and with them the caller's escape sequences
// whole.
void DoorReadLine(std::string& text, int16_t maxLength);
// The end of a remote session whose carrier is gone, with its message: a wait's, and chat's.
[[noreturn]] void EndForLostCarrier();
// Called when the local keyboard has a key: an ordinary key is returned, an extended one is
// served as a hot key and gives 0.
uint8_t ReadLocalKey();
