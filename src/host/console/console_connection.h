#pragma once
// A console's connection to one door: connected, greeted with the protocol's hello and
// welcomed, then a stream of the door's messages. Texts from the socket are shown as CP437
// glyphs, so none of their bytes can act on the console's terminal.
#include <optional>
#include <string>

#include "host/console/console_protocol.h"

namespace console {

class ConsoleConnection {
 public:
  static constexpr int kWelcomeWaitMs = 3000;

  ConsoleConnection() = default;
  ~ConsoleConnection();
  ConsoleConnection(const ConsoleConnection&) = delete;
  ConsoleConnection& operator=(const ConsoleConnection&) = delete;

  // Connects and waits for the welcome; the text of what went wrong, empty when welcomed.
  std::string Open(const std::string& path, Purpose purpose);
  int fd() const { return fd_; }
  const DoorFacts& facts() const { return facts_; }

  // Reads what the door sent; false once the door has closed the connection.
  bool Receive();
  // The next whole message; a broken stream ends the connection.
  std::optional<Frame> Next();
  bool broken() const { return reader_.broken(); }
  bool Send(const std::string& message);

 private:
  std::optional<Frame> WaitForFrame(int timeoutMs);

  int fd_ = -1;
  FrameReader reader_;
  DoorFacts facts_;
};

}  // namespace console
