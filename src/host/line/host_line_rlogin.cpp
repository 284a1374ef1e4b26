// The caller's line as a door server's RLogin connection: the handshake that names the caller.
#include <unistd.h>

#include <chrono>

#include "host/line/host_line.h"
#include "host/line/rlogin_handshake.h"
#include "host/system/host_wait.h"
#include "host/system/signals.h"
#include "pc/machine.h"

namespace host {

namespace {

// One budget for the whole handshake, however many reads it takes.
constexpr int kHandshakeLimitMs = 10'000;

}  // namespace

// Works once per line: logonTaken_ is set before anything can fail, so a second call gives
// nullopt, as does a line without RLogin settings. The order is open, read the handshake,
// acknowledge, then judge.
std::optional<pc::LineLogon> HostLine::TakeLogon() {
  if (!form_.rlogin || logonTaken_) return std::nullopt;
  logonTaken_ = true;
  Open();
  TakeTerminal();  // an RLogin connection is the caller's even on the door's own terminal
  if (state_ != State::kActive) return std::nullopt;
  RloginHandshake handshake;
  if (!ReadRloginHandshake(handshake))
    EndRloginConnection("no RLogin handshake within 10 seconds and 1 KiB", "");
  // RLogin clients expect a zero byte first from the server, so it is sent before the verdict and
  // any refusal text comes after it.
  const char answer = '\0';
  Gather(&answer, 1);
  Flush();
  const RloginVerdict verdict = JudgeRloginHandshake(handshake, *form_.rlogin);
  if (!verdict.logon)
    EndRloginConnection("RLogin caller refused: " + verdict.refusal, verdict.refusal + "\r\n");
  return verdict.logon;
}

bool HostLine::ReadRloginHandshake(RloginHandshake& handshake) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once and the remaining time worked out anew each round, so a caller who
  // sends a byte at a time cannot stretch the limit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeLimitMs);
  RloginHandshakeReader reader;
  auto progress = RloginHandshakeReader::Progress::kIncomplete;
  std::string keys;
  while (progress == RloginHandshakeReader::Progress::kIncomplete && !lost_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    WaitSet set;
    set.Add(device_->inputFd(), POLLIN);
    if (WaitOnce(set, static_cast<int>(left))) {
      if (EndingSignalPending()) pc::Halt(0);
      TakeWakeUps();
    }
    if (!set.Ready(device_->inputFd())) continue;
    char buffer[RloginHandshakeReader::kLongest];
    const ssize_t got = read(device_->inputFd(), buffer, sizeof buffer);
    if (got > 0)
      progress = reader.Take(buffer, static_cast<std::size_t>(got), keys);
    else
      NoteReadWithoutData(got);
  }
  // The loop also ends on a lost line or on a handshake the reader gives up on; both count as
  // failure.
  if (progress != RloginHandshakeReader::Progress::kComplete) return false;
  handshake = reader.handshake();
  // Bytes in keys are passed on as the caller's input instead of being dropped with the handshake
  // buffer.
  TakeFromCaller(keys.data(), keys.size());
  return true;
}

void HostLine::EndRloginConnection(const std::string& why, const std::string& toCaller) {
  pc::WriteSysopLine(why);
  Gather(toCaller.data(), toCaller.size());
  pc::Halt(0);
}

}  // namespace host
