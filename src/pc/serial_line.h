#pragma once
// What sits on the far side of a UART: a test peer, a null modem, a real line on the host.
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// A caller the board handed over on a descriptor of its own, as Linux boards do.
struct LineHandover {
  int descriptor = -1;
  bool serial = false;  // the board called it a serial line, not a socket
};

// The caller as a line that logs its caller on names them (an RLogin connection), in place of
// a drop file.
struct LineLogon {
  std::string userName;
  std::string userLocation;  // where the caller comes from: the calling board's tag
  int32_t rate = 0;
  bool ansi = true;
  int16_t securityLevel = 0;
  int16_t minutesLeft = 0;
  int16_t nodeNumber = 1;
};

// Where a UART puts a byte that its line would take as it is, with no call: at next, while next
// is before end, for a byte below `below`. The line keeps it current, so that a byte put there
// is as one it was given (SerialLine::Transmit); a line that offers none leaves below at 0.
struct PlainByteRoom {
  char* next = nullptr;
  char* end = nullptr;
  uint16_t below = 0;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // The driver has raised DTR for the first time: the line is wanted now. A line that cannot be
  // opened ends the program through pc::Halt with a message of its own.
  virtual void Open() {}
  // The next byte from the far side, if one is waiting.
  virtual bool Receive(uint8_t& byte) = 0;
  // The UART looks at the line again while the door is busy (at most once a millisecond): a
  // line that found nothing at its last look may look again now.
  virtual void LookAgain() {}
  virtual void Transmit(uint8_t byte) = 0;
  virtual bool TransmitterReady() { return true; }
  // While the transmitter is not ready: the time (the PC's clock) by which it will be at the
  // latest, for a line that also wakes the host's wait as soon as it takes more. nullopt: the
  // line promises neither, and a driver that waits for it looks at every tick.
  virtual std::optional<int64_t> TransmitterReadyByMs() { return std::nullopt; }
  virtual bool Carrier() = 0;
  // A line that learns at once that its caller has gone (a socket or a pipe closed) says so
  // here, between the door's looks at the carrier; a modem's line only drops the carrier.
  virtual bool CallerGone() { return false; }
  virtual bool ClearToSend() = 0;
  virtual void SetModemControl(bool /*dtr*/, bool /*rts*/) {}
  virtual void SetRate(uint32_t /*bitsPerSecond*/) {}
  // Where the board says the caller is; the line weighs it when it opens.
  virtual void TakeHandover(const LineHandover& /*handover*/) {}
  // The door is about to show its first screen to a caller with ANSI: the moment to ask the
  // caller's terminal what it is.
  virtual void LearnCaller() {}
  // The caller the line's own logon names, read once; none on a line without one. A caller the
  // line refuses ends the program there.
  virtual std::optional<LineLogon> TakeLogon() { return std::nullopt; }

  // The driver reads the modem and line status for every byte it sends. A line that tells when
  // its modem lines may have changed lets the UART keep their status until then, or until the
  // PC next looks at its lines; a line that knows it takes the next byte spares the question.
  bool tellsModemLineChanges() const { return tellsModemLineChanges_; }
  uint32_t modemLineChanges() const { return modemLineChanges_; }
  bool takesNextByte() const { return takesNextByte_; }
  PlainByteRoom& plainByteRoom() { return *plainByteRoom_; }

 protected:
  void TellModemLineChanges(bool tells) {
    tellsModemLineChanges_ = tells;
    ModemLinesMayHaveChanged();
  }
  void ModemLinesMayHaveChanged() { ++modemLineChanges_; }
  void NoteTakesNextByte(bool takes) { takesNextByte_ = takes; }
  void OfferPlainByteRoom(PlainByteRoom& room) { plainByteRoom_ = &room; }

 private:
  bool tellsModemLineChanges_ = false;
  bool takesNextByte_ = false;
  uint32_t modemLineChanges_ = 0;
  // Shared by every line that offers none: nothing is ever put in it.
  static inline PlainByteRoom noPlainByteRoom_;
  PlainByteRoom* plainByteRoom_ = &noPlainByteRoom_;
};

}  // namespace pc
