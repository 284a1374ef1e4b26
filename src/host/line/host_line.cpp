#include "host/line/host_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/system/trace.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::size_t kReadChunk = 4096;
// Reads of one pass that brought no data: a caller whose bytes give none (telnet commands, an
// endless subnegotiation, stray UTF-8 continuation bytes) and who sends faster than the door
// reads must not keep the door from its wait, where signals, keys and the limits are served.
constexpr int kReadsPerPass = 16;

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

HostLine::HostLine(LineForm form, std::string variable, const OpenContext& context)
    : form_(std::move(form)),
      variable_(std::move(variable)),
      portName_(variable_.substr(variable_.rfind('_') + 1)),
      context_(context),
      charset_(form_.charset) {
  NoteTakesNextByte(true);
  OfferPlainByteRoom(output_.plainByteRoom());
  FollowTheTerminal();
}

void HostLine::FollowTheTerminal() {
  if (ProfileFor(form_.terminal, charset_.setting()) == TerminalProfile::kXterm && !xterm_)
    xterm_.emplace();
  NoteWhatPassesAsIs();
}

void HostLine::NoteWhatPassesAsIs() {
  if (DropsOutput() || xterm_ || telnet_)
    passesAsIsBelow_ = 0;
  else
    passesAsIsBelow_ = charset_.PassesAsIs(0xFF) ? 0x100 : 0x80;
  // The byte that fills the queue to the gather limit comes through Transmit, which writes.
  output_.OfferPlainByteRoom(passesAsIsBelow_, kGatherLimit - 1);
}

void HostLine::Enter(State state) {
  state_ = state;
  NoteWhatPassesAsIs();
  ModemLinesMayHaveChanged();
}

void HostLine::LoseCaller(std::string_view why, int error) {
  if (!lost_)
    Trace(portName_, " caller gone: ", why, error ? ": " : "", error ? std::strerror(error) : "");
  lost_ = true;
  NoteWhatPassesAsIs();
  ModemLinesMayHaveChanged();
}

HostLine::~HostLine() {
  if (listener_ >= 0) close(listener_);
}

void HostLine::Open() {
  if (state_ != State::kClosed) return;
  if (SharesTerminal(form_, context_)) {
    Enter(State::kAwaitingTerminal);
    return;
  }
  if (form_.kind == LineKind::kListen)
    WaitForCaller();
  else
    OpenDevice();
}

void HostLine::OpenDevice() {
  try {
    Activate(OpenLineDevice(form_, context_));
    Trace(portName_, " open: ", form_.text);
  } catch (const LineError& error) {
    FailToOpen(error);
  } catch (const OpenInterrupted&) {
    pc::Halt(0);
  }
}

void HostLine::FailToOpen(const LineError& error) {
  Trace(portName_, " cannot open: ", error.what());
  pc::WriteSysopLine(variable_ + "=" + form_.text + ": " + error.what());
  pc::Halt(1);
}

// The door goes on once its caller is there; meanwhile the host's wait serves the sysop and the
// signals, and takes the caller when one comes (Serve).
void HostLine::WaitForCaller() {
  try {
    listener_ = ListenForCaller(form_);
  } catch (const LineError& error) {
    FailToOpen(error);
  }
  Enter(State::kAwaitingCaller);
  Trace(portName_, " waits for a caller on ", form_.address, " port ", form_.port);
  if (context_.tellSysop)
    context_.tellSysop("Waiting for a caller on " + form_.address + " port " +
                       std::to_string(form_.port) + "...");
  context_.waitUntil([this] { return state_ != State::kAwaitingCaller; });
}

void HostLine::Serve(const WaitSet& set) {
  if (state_ == State::kActive) NoteWhatTheWaitSaw(set);
  if (state_ != State::kAwaitingCaller || !(set.Ready(listener_) & POLLIN)) return;
  std::unique_ptr<LineDevice> device;
  try {
    device = AcceptCaller(listener_);
  } catch (const LineError& error) {
    FailToOpen(error);
  }
  if (!device) return;
  close(listener_);
  listener_ = -1;
  if (tracing) Trace(portName_, " caller from ", PeerAddress(device->inputFd()));
  Activate(std::move(device));
}

void HostLine::NoteWhatTheWaitSaw(const WaitSet& set) {
  const int fd = device_->inputFd();
  const short ready = set.Ready(fd);
  if (ready) mayHoldInput_ = true;
  // A wait that watched the line and saw no hang-up is this millisecond's look for one, and
  // holds for the first read after it.
  waitLookedForHangup_ = set.Watches(fd) && !(ready & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
  if (waitLookedForHangup_) hangupCheckedAtMs_ = pc::Machine::Current().NowMs();
  NoteRoomTheWaitSaw(set);
}

void HostLine::NoteRoomTheWaitSaw(const WaitSet& set) {
  // An error or a hang-up shows at the next write.
  if (set.Ready(device_->outputFd()) & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) NoteRoom();
}

void HostLine::NoteRoom() {
  room_ = Room::kSeen;
  roomLookDueMs_.reset();
}

void HostLine::Activate(std::unique_ptr<LineDevice> device) {
  device_ = std::move(device);
  Enter(State::kActive);
  // A serial line's pins change without telling: the UART asks it for every status read.
  TellModemLineChanges(!device_->hasModemLines());
  mayHoldInput_ = true;
  if (form_.telnet) {
    telnet_ = std::make_unique<TelnetCodec>(
        [this](const char* bytes, std::size_t size) { Gather(bytes, size); },
        [this](const char* bytes, std::size_t size) { GatherReply(bytes, size); });
    if (form_.negotiatesTelnet) telnet_->Offer();
    NoteWhatPassesAsIs();
  }
  if (form_.rlogin) windowFilter_.emplace();
  ApplyModemState();
}

void HostLine::TakeTerminal() {
  if (state_ == State::kAwaitingTerminal) OpenDevice();
}

void HostLine::LeaveTerminal() {
  if (state_ != State::kAwaitingTerminal) return;
  Enter(State::kInert);
  output_.Clear();
}

void HostLine::ApplyModemState() {
  device_->SetModemControl(dtr_, rts_);
  if (rateSet_) device_->SetRate(rate_);
}

bool HostLine::Receive(uint8_t& byte) {
  if (state_ != State::kActive) return false;
  if (inputFrom_ == input_.size()) {
    input_.clear();
    inputFrom_ = 0;
    ReadMore();
  }
  drained_ = inputFrom_ == input_.size();
  if (drained_) return false;
  byte = static_cast<uint8_t>(input_[inputFrom_++]);
  return true;
}

void HostLine::ReadMore() {
  // Telnet commands alone give no data: read on until data, nothing more, the end or the end of
  // the pass. What is left waits for the next pass: mayHoldInput_ stays set.
  for (int reads = 0;
       reads < kReadsPerPass && !lost_ && input_.empty() && mayHoldInput_ && ReadOnce(); ++reads) {
  }
}

bool HostLine::ReadOnce() {
  char buffer[kReadChunk];
  ++readCalls_;
  const ssize_t got = read(device_->inputFd(), buffer, sizeof buffer);
  // Less than asked for was all there was.
  mayHoldInput_ = got == static_cast<ssize_t>(sizeof buffer) || (got < 0 && errno == EINTR);
  if (got > 0) {
    // What came after the wait's look may have a hang-up behind it: look once the UART has
    // taken it.
    if (!waitLookedForHangup_) {
      drainedAtCheck_ = false;
      ModemLinesMayHaveChanged();  // the next status read must look for a hang-up again
    }
    waitLookedForHangup_ = false;
    TraceText(portName_, " from caller", buffer, static_cast<std::size_t>(got));
    TakeFromCaller(buffer, static_cast<std::size_t>(got));
    return true;
  }
  NoteReadWithoutData(got);
  return false;
}

void HostLine::NoteReadWithoutData(ssize_t got) {
  if (got == 0)
    LoseCaller("the line ended", 0);
  else if (errno != EAGAIN && errno != EINTR)
    LoseCaller("read error", errno);
}

void HostLine::TakeFromCaller(const char* bytes, std::size_t size) {
  std::string data;
  if (telnet_)
    telnet_->Decode(bytes, size, data);
  else if (windowFilter_)
    windowFilter_->Filter(bytes, size, data);
  else
    data.assign(bytes, size);
  charset_.Decode(data, input_);
}

// Inline, both: Transmit's plain bytes take this way.
[[gnu::always_inline]] inline void HostLine::FlushAtGatherLimit() {
  if (output_.size() < kGatherLimit) return NoteTakesNextByte(true);
  Flush();
  NoteTakesNextByte(output_.size() < kGatherLimit);
}

[[gnu::always_inline]] inline void HostLine::GatherAsIs(uint8_t byte) {
  output_.Add(static_cast<char>(byte));
  FlushAtGatherLimit();
}

void HostLine::Transmit(uint8_t byte) {
  // A plain byte that the UART's room did not take (the one that reaches the gather limit, or
  // one from the full queue): as it is, into the queue.
  if (byte < passesAsIsBelow_) [[likely]]
    return GatherAsIs(byte);
  if (DropsOutput()) return;
  if (xterm_) return TransmitToXterm(byte);
  if (telnet_ || !charset_.PassesAsIs(byte)) return TransmitEncoded(byte);
  GatherAsIs(byte);
}

void HostLine::TransmitEncoded(uint8_t byte) {
  char encoded[CallerCharset::kLongestEncoding];
  SendToCaller(encoded, charset_.Encode(byte, encoded));
}

void HostLine::TransmitToXterm(uint8_t byte) {
  adapted_.clear();
  xterm_->Adapt(byte, adapted_);
  for (const char each : adapted_)
    TransmitEncoded(static_cast<uint8_t>(each));
}

void HostLine::SendToCaller(const char* bytes, std::size_t size) {
  if (telnet_)
    telnet_->Encode(bytes, size);
  else
    Gather(bytes, size);
}

void HostLine::Gather(const char* bytes, std::size_t size) {
  output_.Add(bytes, size);
  FlushAtGatherLimit();
}

void HostLine::GatherReply(const char* bytes, std::size_t size) {
  output_.AddReply(bytes, size);
  FlushAtGatherLimit();
}

bool HostLine::TransmitterReady() {
  if (state_ != State::kActive || lost_) return true;
  if (output_.size() < kGatherLimit) return true;
  LookForRoomWhenDue();
  Flush();
  return !Full();
}

void HostLine::LookForRoomWhenDue() {
  if (room_ != Room::kNone) return;
  const int64_t now = pc::Machine::Current().NowMs();
  if (!roomLookDueMs_) roomLookDueMs_ = now + kRoomLookMs;
  if (now < *roomLookDueMs_) return;
  room_ = Room::kUnknown;  // the flush looks before it writes
  roomLookDueMs_ = now + kRoomLookMs;
}

std::optional<int64_t> HostLine::TransmitterReadyByMs() {
  // The host's wait watches a line that holds output for room (AddWaits).
  if (state_ != State::kActive || lost_ || !fullSinceMs_ || output_.size() < kGatherLimit)
    return std::nullopt;
  const int64_t givenUpAtMs = *fullSinceMs_ + kFullLineLimitMs;
  return roomLookDueMs_ ? std::min(givenUpAtMs, *roomLookDueMs_) : givenUpAtMs;
}

bool HostLine::Full() {
  if (output_.size() < kGatherLimit) {
    fullSinceMs_.reset();
    return false;
  }
  const int64_t now = pc::Machine::Current().NowMs();
  if (!fullSinceMs_) fullSinceMs_ = now;
  // The byte the driver now gives up on would be the first of many: the caller is gone.
  if (now - *fullSinceMs_ >= kFullLineLimitMs) LoseCaller("the line stayed full", 0);
  return !lost_;
}

void HostLine::Flush() {
  if (state_ != State::kActive) return;
  while (outputPending() && !lost_ && HasRoom()) {
    ++writeCalls_;
    const std::size_t offered = output_.size();
    const ssize_t written = write(device_->outputFd(), output_.data(), offered);
    if (written > 0) {
      TraceText(portName_, " to caller", output_.data(), static_cast<std::size_t>(written));
      output_.Consume(static_cast<std::size_t>(written));
      fullSinceMs_.reset();  // the caller reads: the line is not stuck
      const bool whole = static_cast<std::size_t>(written) == offered;
      room_ = !whole ? Room::kNone : room_ == Room::kFree ? Room::kFree : Room::kUnknown;
    } else if (written < 0 && errno == EAGAIN) {
      room_ = Room::kNone;
      return;
    } else if (written < 0 && errno != EINTR) {
      LoseCaller("write error", errno);
    }
  }
  if (lost_) output_.Clear();
}

bool HostLine::HasRoom() {
  // A line that was full lately may be again after one write: a look costs less than a write
  // that fails, and says so without one.
  if (room_ != Room::kUnknown) return room_ != Room::kNone;
  if (PollNow(device_->outputFd(), POLLOUT) & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) {
    NoteRoom();
    return true;
  }
  room_ = Room::kNone;
  return false;
}

void HostLine::Finish(int timeoutMs) {
  if (state_ != State::kActive) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (xterm_ && !lost_) {
    const std::string end = xterm_->End();
    SendToCaller(end.data(), end.size());
  }
  Flush();
  while (outputPending() && !lost_ && std::chrono::steady_clock::now() < deadline) {
    WaitSet set;
    set.Add(device_->outputFd(), POLLOUT);
    WaitOnce(set, 50);
    NoteRoomTheWaitSaw(set);
    Flush();
  }
  if (outputPending()) Trace(portName_, " output not sent: ", outputHeld(), " bytes");
  Trace(portName_, " closed");
  device_->Release();
  Enter(State::kInert);
}

void HostLine::CheckHangup() {
  if (state_ != State::kActive || lost_ || inputFrom_ < input_.size()) return;
  ++hangupLooks_;
  if (PollNow(device_->inputFd(), POLLRDHUP) & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) {
    input_.clear();
    inputFrom_ = 0;
    mayHoldInput_ = true;
    ReadMore();
  }
}

bool HostLine::HungUp() const {
  if (state_ != State::kActive) return false;
  return PollNow(device_->inputFd(), 0) & (POLLHUP | POLLERR | POLLNVAL);
}

void HostLine::AddWaits(WaitSet& set, bool outputOnly) const {
  if (state_ == State::kAwaitingCaller) set.Add(listener_, POLLIN);
  if (state_ != State::kActive || lost_) return;
  if (drained_ && !outputOnly) set.Add(device_->inputFd(), POLLIN | POLLRDHUP);
  if (outputPending()) set.Add(device_->outputFd(), POLLOUT);
}

bool HostLine::Carrier() {
  if (state_ == State::kClosed) return false;
  if (state_ != State::kActive) return true;
  // The door looks at the carrier when a wait begins; a hang-up that came after the UART took
  // the last byte must show there, or the door waits out the inactivity limit. The driver also
  // reads the modem status for every byte it sends: the line looks again only once the UART has
  // taken what it had, or a millisecond on.
  const int64_t now = pc::Machine::Current().RecentMs();
  if (drained_ && (!drainedAtCheck_ || now != hangupCheckedAtMs_)) {
    hangupCheckedAtMs_ = now;
    drainedAtCheck_ = true;
    CheckHangup();
  }
  return !lost_ && (!device_->hasModemLines() || device_->ModemCarrier());
}

bool HostLine::ClearToSend() {
  return state_ != State::kActive || !device_->hasModemLines() || device_->ClearToSend();
}

void HostLine::SetModemControl(bool dtr, bool rts) {
  // The UART passes on every change of its register; only DTR and RTS are pins of the line, and
  // a serial line's ioctl is only for a change of those.
  if (dtr == dtr_ && rts == rts_) return;
  dtr_ = dtr;
  rts_ = rts;
  if (state_ == State::kActive) device_->SetModemControl(dtr, rts);
}

void HostLine::SetRate(uint32_t bitsPerSecond) {
  rateSet_ = bitsPerSecond != 0;
  rate_ = bitsPerSecond;
  if (state_ == State::kActive) device_->SetRate(bitsPerSecond);
}

bool HostLine::Uses(int fd) const {
  if (state_ == State::kActive)
    return SameFile(fd, device_->inputFd()) || SameFile(fd, device_->outputFd());
  // Standard input and output that are no terminal are the caller's even before they open.
  return state_ == State::kClosed && form_.kind == LineKind::kStdio && !context_.terminalPresent &&
         (SameFile(fd, STDIN_FILENO) || SameFile(fd, STDOUT_FILENO));
}

}  // namespace host
