#pragma once
// The UART driver: an interrupt-driven receive ring and polled sending with CTS and XON/XOFF
// flow control, programmed straight through the UART's and the interrupt controllers' ports.
#include <cstdint>

#include "serial/com_send.h"
#include "serial/com_state.h"

// What the door's configuration asks of the port, handed over by ComOpen's caller.
struct ComOptions {
  int16_t irq = 0;  // 0: the port's standard line
  bool ctsFlowControl = true;
  bool xonXoffFlowControl = true;
};

void ComOpen(int16_t port, const ComOptions& options = {});
void ComClose();
void ComSetFifo(int16_t level);
void ComSetBaud(int32_t rate);
void ComSetLine(int16_t dataBits, int16_t parity, int16_t stopBits);
void ComSetParams(int32_t rate, int16_t dataBits, int16_t parity, int16_t stopBits);
bool ComCharReady();
uint8_t ComReadChar();  // 255 when the ring is empty
// ComSendChar(ch), one byte: serial/com_send.h, inline.
bool ComCarrier();
// The door waits for a key again: an XOFF pauses output again.
void ComHonourXoff();
void ComReceiveInterrupt();
