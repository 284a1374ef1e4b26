#pragma once
// The DOS and multitasking-host services the door calls, with the answers a test can set.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pc {

// Bit 13 of the BIOS cursor shape: no cursor at all.
inline constexpr uint16_t kCursorOff = 0x2000;

struct DosState {
  // Answers of the multitasking-host probes. The defaults are plain DOS 5.0 with no host.
  bool desqviewPresent = false;
  uint8_t windowsProbeAl = 0;  // AL after INT 2Fh AX=1600h
  uint8_t versionMajor = 5;
  uint8_t versionMinor = 0;
  // Every release call made to a host, in order ("int15:101A", "int2f:1680", "hlt:35CA").
  std::vector<std::string> releaseCalls;

  int currentDrive = 2;  // 0 = A:
  std::map<std::string, std::string> environment;
  // The host's environment, copied into environment at the first look (GetEnv): only the shell
  // drop looks, so the start before the caller's first screen copies no variable.
  std::function<std::map<std::string, std::string>()> readEnvironment;
  std::vector<std::string> commandLine;  // the words after the program's name
  uint8_t videoMode = 3;                 // 7: monochrome, memory at 0xB000
  uint16_t cursorShape = 0x0607;
};

}  // namespace pc
