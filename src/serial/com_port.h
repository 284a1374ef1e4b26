#pragma once
// The UART driver: an interrupt-driven receive ring and polled sending with CTS and XON/XOFF
// flow control, programmed straight through the UART's and the interrupt controllers' ports.
#include <array>
#include <cstdint>

#include "pc/cpu.h"

inline constexpr uint16_t kRingSize = 1024;

// What the door's configuration asks of the port, handed over by ComOpen's caller.
struct ComOptions {
  int16_t irq = 0;  // 0: the port's standard line
  bool ctsFlowControl = true;
  bool xonXoffFlowControl = true;
};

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

void ComOpen(int16_t port, const ComOptions& options = {});
void ComClose();
void ComSetFifo(int16_t level);
void ComSetBaud(int32_t rate);
void ComSetLine(int16_t dataBits, int16_t parity, int16_t stopBits);
void ComSetParams(int32_t rate, int16_t dataBits, int16_t parity, int16_t stopBits);
bool ComCharReady();
uint8_t ComReadChar();  // 255 when the ring is empty
void ComSendChar(uint8_t ch);
bool ComCarrier();
// The door waits for a key again: an XOFF pauses output again.
void ComHonourXoff();
void ComReceiveInterrupt();
