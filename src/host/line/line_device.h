#pragma once
// An opened line to the caller: the descriptors to read and write and what the device knows of
// the modem. Each form of SCRIVLET_COMn opens one (see OpenLineDevice).
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/line/line_error.h"
#include "host/line/line_form.h"

namespace host {

// SIGTERM arrived while a line was being opened: the program ends as asked.
struct OpenInterrupted {};

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual int inputFd() const = 0;
  virtual int outputFd() const = 0;
  // Whether DCD and CTS are the device's own (a real serial port). Without them both are always
  // on, and the line's own end is the only sign of a hang-up. Not virtual: the driver reads the
  // modem status for every byte it sends.
  bool hasModemLines() const { return modemLines_; }
  virtual bool ModemCarrier() { return true; }
  virtual bool ClearToSend() { return true; }
  virtual void SetModemControl(bool /*dtr*/, bool /*rts*/) {}
  virtual void SetRate(uint32_t /*bitsPerSecond*/) {}
  // At exit, as the form says: closed, or settings restored and left to the board.
  virtual void Release() = 0;

 protected:
  explicit LineDevice(bool modemLines = false) : modemLines_(modemLines) {}

 private:
  bool modemLines_;
};

struct OpenContext {
  // The sysop's terminal, when there is one: an fd: line must not be it.
  bool terminalPresent = false;
  dev_t terminalDevice = 0;
  // Tells the sysop that a listen: line waits for its caller.
  std::function<void(const std::string&)> tellSysop;
  // Runs the host's wait, serving everything it watches, until done() says the line has what
  // it waited for (a listen: line's caller). The sysop or a signal may end the door meanwhile.
  std::function<void(const std::function<bool()>& done)> waitUntil;
};

// Throws LineError. Every form but listen: (which ListenForCaller and AcceptCaller open).
std::unique_ptr<LineDevice> OpenLineDevice(const LineForm& form, const OpenContext& context);

// A listen: line: the listening socket, and the caller once one has come (nullptr till then).
// Both throw LineError.
int ListenForCaller(const LineForm& form);
std::unique_ptr<LineDevice> AcceptCaller(int listener);
// The far end of a socket, numeric: "127.0.0.1 port 54321".
std::string PeerAddress(int fd);

// True when the line would be the sysop's terminal itself: standard input and output, or the
// same terminal device.
bool SharesTerminal(const LineForm& form, const OpenContext& context);

}  // namespace host
