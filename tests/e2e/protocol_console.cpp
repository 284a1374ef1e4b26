/*
 * Attaches to a Unix socket as a console and turns the frames that arrive into state the tests can
 * ask for. Pump reads bytes into the frame reader and gives each whole frame to Take, which sets a
 * shell flag or replaces the kept screen. Nothing reads in the background: that state moves only
 * while a test calls Pump or waits in the constructor or RunShell.
 */
#include "e2e/protocol_console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/door_process.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRetryMs = 20;

int ConnectOnce(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// Never negative, since poll takes a negative timeout as no limit; past the deadline the poll
// becomes a look that returns at once.
int MsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ProtocolConsole::ProtocolConsole(const std::string& socketPath, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while ((fd_ = ConnectOnce(socketPath)) < 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
  if (fd_ < 0) return;
  Send(fd_, console::EncodeHello(console::Purpose::kAttach) +
                console::EncodeSize(pc::TextScreen::kColumns, pc::TextScreen::kRows));
  // The wait gets the full time again, and its result is dropped: connected() can be true with no
  // screen yet.
  WaitFor(console::Message::kScreen, timeoutMs);
}

ProtocolConsole::~ProtocolConsole() {
  if (fd_ >= 0) close(fd_);
}

bool ProtocolConsole::Pump(int timeoutMs) {
  pollfd ready{fd_, POLLIN, 0};
  if (fd_ < 0 || poll(&ready, 1, timeoutMs) <= 0) return false;
  char buffer[16384];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  reader_.Feed(buffer, static_cast<std::size_t>(got));
  // One read can bring several frames or a part of one, so Pump's true means bytes came, not a
  // whole frame.
  while (const std::optional<console::Frame> frame = reader_.Next())
    Take(*frame);
  return true;
}

void ProtocolConsole::Take(const console::Frame& frame) {
  if (frame.type == console::Message::kShellBegins) shellBegun_ = true;
  if (frame.type == console::Message::kShellEnds) shellEnded_ = true;
  if (frame.type != console::Message::kScreen) return;
  if (const std::optional<console::ScreenUpdate> update = console::DecodeScreen(frame.payload))
    screen_ = *update;
}

// The flags are never cleared and the screen is kept, so a frame that came earlier satisfies the
// wait without reading.
bool ProtocolConsole::WaitFor(console::Message type, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto arrived = [&] {
    if (type == console::Message::kShellBegins) return shellBegun_;
    if (type == console::Message::kShellEnds) return shellEnded_;
    return !screen_.memory.empty();
  };
  while (!arrived())
    if (!Pump(MsUntil(deadline))) return false;
  return true;
}

std::string ProtocolConsole::RowText(int row) const {
  if (screen_.memory.empty()) return "";
  std::string text;
  // Two bytes a cell, the character first: row 2, column 1 is at ((2 - 1) * 80 + 0) * 2 = 160.
  for (int column = 1; column <= pc::TextScreen::kColumns; ++column)
    text += screen_.memory[((row - 1) * pc::TextScreen::kColumns + column - 1) * 2];
  // On a blank row npos + 1 wraps to 0, which gives an empty text.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ProtocolConsole::Text() const {
  std::string text;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    text += RowText(row) + "\n";
  return text;
}

void ProtocolConsole::Type(const std::string& characters) {
  Send(fd_, console::Encode(console::Message::kKeys, characters));
}

void ProtocolConsole::PressExtended(uint8_t scanCode) {
  Send(fd_,
       console::Encode(console::Message::kKeys, std::string{'\0', static_cast<char>(scanCode)}));
}

bool ProtocolConsole::RunShell(const std::string& input, int timeoutMs) {
  if (!WaitFor(console::Message::kShellBegins, timeoutMs)) return false;
  Send(fd_, console::Encode(console::Message::kShellInput, input));
  return WaitFor(console::Message::kShellEnds, timeoutMs);
}

}  // namespace e2e
