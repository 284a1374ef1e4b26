#pragma once
// The 16550's registers as offsets from its base port, and their bits: the one description
// that the modelled chip and the door's driver both use.
#include <cstdint>

namespace pc {

namespace uart_reg {
inline constexpr uint16_t kData = 0;  // receive buffer / transmit holding; divisor low with DLAB
inline constexpr uint16_t kInterruptEnable = 1;  // divisor high with DLAB
inline constexpr uint16_t kInterruptId = 2;      // read; FIFO control on write
inline constexpr uint16_t kLineControl = 3;
inline constexpr uint16_t kModemControl = 4;
inline constexpr uint16_t kLineStatus = 5;
inline constexpr uint16_t kModemStatus = 6;
inline constexpr uint16_t kScratch = 7;
}  // namespace uart_reg

namespace uart_bit {
inline constexpr uint8_t kIerReceivedData = 0x01;
inline constexpr uint8_t kIerTransmitEmpty = 0x02;
inline constexpr uint8_t kIerModemStatus = 0x08;
// Interrupt identification: bit 0 clear while an interrupt is pending, the source in bits 1-3.
inline constexpr uint8_t kIirNonePending = 0x01;
inline constexpr uint8_t kIirModemStatus = 0x00;
inline constexpr uint8_t kIirTransmitEmpty = 0x02;
inline constexpr uint8_t kIirReceivedData = 0x04;
inline constexpr uint8_t kIirReceiveTimeout = 0x0C;
inline constexpr uint8_t kIirSourceMask = 0x07;
inline constexpr uint8_t kIirFifosOn = 0xC0;
inline constexpr uint8_t kLcrDivisorLatch = 0x80;
inline constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
inline constexpr uint8_t kLsrDataReady = 0x01, kLsrThrEmpty = 0x20, kLsrIdle = 0x40;
inline constexpr uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrDcd = 0x80;
}  // namespace uart_bit

}  // namespace pc
