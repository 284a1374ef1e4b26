#pragma once
// The UART driver's state: the one record both the main line and the interrupt routine use.
#include <array>
#include <cstdint>

#include "pc/cpu.h"

inline constexpr uint16_t kRingSize = 1024;
// The standard ports' bases, COM1-COM4.
inline constexpr uint16_t kComStandardBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

struct ComPort {
  bool open = false;
  bool ctsFlowControl = true;
  bool xonXoffFlowControl = true;
  uint16_t basePort = 0;
  uint16_t vector = 0;
  uint16_t irqMask = 0;
  uint16_t picPort = 0x20;
  bool slavePic = false;
  // Written by one side each: rxHead by the main line, rxTail by the interrupt routine.
  volatile uint16_t rxHead = 0;
  volatile uint16_t rxTail = 0;
  std::array<uint8_t, kRingSize> rxRing{};
  pc::InterruptHandler savedVector = nullptr;
  volatile bool xoffReceived = false;
  // An XOFF wait used up a byte's whole budget: XOFF no longer holds output. Main line only.
  bool xoffIgnored = false;
};

extern ComPort com;
