/*
 * Puts a terminal in raw mode, changes its speed and later puts its settings back. MakeRaw has to
 * succeed first: it fills fd_ and saved_, and without saved_ both SetRate and Restore do nothing.
 */
#include "host/line/tty_settings.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace host {

namespace {

// Must stay in ascending order, as SpeedFor keeps the last rate that fits.
constexpr std::array<std::pair<uint32_t, speed_t>, 18> kSpeeds = {{
    {50, B50},
    {75, B75},
    {110, B110},
    {150, B150},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {921600, B921600},
    {1000000, B1000000},
}};

}  // namespace

// Rounds down to a listed rate: 14400 gives B9600. Below 50 it gives B50.
speed_t SpeedFor(uint32_t bitsPerSecond) {
  speed_t speed = kSpeeds.front().second;
  for (const auto& [rate, value] : kSpeeds)
    if (rate <= bitsPerSecond) speed = value;
  return speed;
}

bool TtySettings::MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  fd_ = fd;
  saved_ = settings;
  cfmakeraw(&settings);
  // With HUPCL off, the last close does not drop the modem lines; CLOCAL below makes the driver
  // ignore carrier.
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | HUPCL | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
  return true;
}

void TtySettings::SetRate(uint32_t bitsPerSecond) {
  termios settings{};
  if (!saved_ || tcgetattr(fd_, &settings) != 0) return;
  cfsetspeed(&settings, SpeedFor(bitsPerSecond));
  // TCSADRAIN lets output already written leave at the old rate.
  tcsetattr(fd_, TCSADRAIN, &settings);
}

void TtySettings::Restore() {
  if (!saved_) return;
  termios settings = *saved_;
  settings.c_cflag &= ~HUPCL;
  tcsetattr(fd_, TCSADRAIN, &settings);
  saved_.reset();
}

bool HasModemLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0;
}

// A descriptor that cannot report its modem lines counts as having the line off.
bool ModemLineSet(int fd, int line) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0 && (lines & line);
}

void SetModemLine(int fd, int line, bool on) {
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace host
