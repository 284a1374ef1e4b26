#pragma once
// The far side of a COM port on Linux: one of the SCRIVLET_COMn forms, opened when the driver
// raises DTR. Output is gathered and written when the door waits, at 4 KiB and at exit; input
// is read only as the UART pulls it, so the rest waits in the line. A caller whose line stays
// full for as long as the driver's send budget counts as gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/charset/caller_charset.h"
#include "host/charset/xterm_stream.h"
#include "host/line/line_device.h"
#include "host/line/line_form.h"
#include "host/line/output_queue.h"
#include "host/line/rlogin_window_filter.h"
#include "host/line/telnet_codec.h"
#include "host/system/host_wait.h"
#include "pc/bios_ticks.h"
#include "pc/serial_line.h"

namespace host {

class HostLine : public pc::SerialLine {
 public:
  static constexpr std::size_t kGatherLimit = 4096;
  // The driver's send budget: a line full for as long has lost its caller.
  static constexpr int64_t kFullLineLimitMs = pc::MsOfTicks(pc::kSendBudgetTicks);
  // Not every line wakes a wait as soon as it has room (a pty does once its reader has taken
  // nearly all it holds, 4 KiB: longer than the budget at 300 bit/s): a full line is looked at
  // this often all the same.
  static constexpr int64_t kRoomLookMs = 10'000;

  HostLine(LineForm form, std::string variable, const OpenContext& context);
  ~HostLine() override;

  // pc::SerialLine
  void Open() override;
  bool Receive(uint8_t& byte) override;
  void LookAgain() override {
    mayHoldInput_ = true;
    waitLookedForHangup_ = false;
  }
  void Transmit(uint8_t byte) override;
  bool TransmitterReady() override;
  std::optional<int64_t> TransmitterReadyByMs() override;
  bool Carrier() override;
  bool CallerGone() override { return state_ == State::kActive && lost_; }
  bool ClearToSend() override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetRate(uint32_t bitsPerSecond) override;
  void TakeHandover(const pc::LineHandover& handover) override;
  // SCRIVLET_CHARSET=auto: asks the caller's terminal, waiting up to a second for its answer.
  void LearnCaller() override;
  // An RLogin line: reads the handshake (10 seconds at most), answers it and judges the caller.
  std::optional<pc::LineLogon> TakeLogon() override;

  // The host's side.
  bool opened() const { return state_ != State::kClosed; }
  // Opened, but it is the terminal itself: it waits for the host to say whose terminal it is.
  bool awaitingTerminal() const { return state_ == State::kAwaitingTerminal; }
  bool rateSet() const { return rateSet_; }
  bool active() const { return state_ == State::kActive; }
  const LineForm& form() const { return form_; }
  void TakeTerminal();   // the terminal is the caller's: use it as this line
  void LeaveTerminal();  // the terminal is the sysop's: this line does nothing
  // Writes what was gathered as far as the line takes it without waiting. A line that did not
  // take a write whole is written again only once a wait has found room on it (Serve).
  void Flush();
  // At exit: waits up to timeoutMs for the rest of the output, then releases the device.
  void Finish(int timeoutMs);
  // Notices a hang-up that came while nobody read the line.
  void CheckHangup();
  // The far end has hung up (a pty closed, a socket shut), read or not.
  bool HungUp() const;
  // What a wait should watch on this line: its caller coming (listen:), input once the UART has
  // taken all (unless outputOnly), room for output.
  void AddWaits(WaitSet& set, bool outputOnly) const;
  // After the wait: takes a caller who has come, and notes input the wait found.
  void Serve(const WaitSet& set);
  // Waiting for its caller (listen:).
  bool awaitingCaller() const { return state_ == State::kAwaitingCaller; }
  bool outputPending() const { return !output_.empty(); }
  std::size_t outputHeld() const { return output_.size(); }
  int writeCalls() const { return writeCalls_; }
  int readCalls() const { return readCalls_; }
  int hangupLooks() const { return hangupLooks_; }
  // Whether fd is the line's own descriptor (for standard error).
  bool Uses(int fd) const;

 private:
  enum class State { kClosed, kAwaitingTerminal, kAwaitingCaller, kActive, kInert };

  // Each tells the UART that the modem lines may read otherwise now.
  void Enter(State state);
  // error: the errno of a failed read or write, else 0.
  void LoseCaller(std::string_view why, int error);
  void Activate(std::unique_ptr<LineDevice> device);
  void NoteWhatTheWaitSaw(const WaitSet& set);
  void NoteRoomTheWaitSaw(const WaitSet& set);
  void OpenDevice();
  void WaitForCaller();
  [[noreturn]] void FailToOpen(const LineError& error);
  void TransmitEncoded(uint8_t byte);  // through the character set and telnet
  void TransmitToXterm(uint8_t byte);
  void GatherAsIs(uint8_t byte);
  // No caller to send to: bytes given now are dropped.
  bool DropsOutput() const { return lost_ || state_ == State::kInert || state_ == State::kClosed; }
  // Which bytes Transmit may gather as they are, known again whenever the line's state, its
  // telnet, its xterm stream or its character set change.
  void NoteWhatPassesAsIs();
  // An xterm caller's stream is adapted once the character set, and so the profile, is known.
  void FollowTheTerminal();
  void Gather(const char* bytes, std::size_t size);
  void GatherReply(const char* bytes, std::size_t size);
  void FlushAtGatherLimit();
  // True while the line takes no more output and its caller still counts as there; false once
  // it takes more, or once it has been full for the send budget and its caller is lost.
  bool Full();
  void ReadMore();
  bool ReadOnce();  // false when the line has nothing more now
  // A read that gave nothing: the caller is gone unless the line only has nothing now.
  void NoteReadWithoutData(ssize_t got);
  // The caller's bytes through telnet and the character set, and back.
  void TakeFromCaller(const char* bytes, std::size_t size);
  void SendToCaller(const char* bytes, std::size_t size);
  void ApplyModemState();
  // The handshake's bytes as they come, until it is complete or cannot be; the caller's first
  // keys after it go to the input.
  bool ReadRloginHandshake(RloginHandshake& handshake);
  [[noreturn]] void EndRloginConnection(const std::string& why, const std::string& toCaller);

  LineForm form_;
  std::string variable_;
  std::string portName_;  // COM1 for SCRIVLET_COM1: the trace's name of the line
  const OpenContext& context_;
  State state_ = State::kClosed;
  std::unique_ptr<LineDevice> device_;
  int listener_ = -1;  // listen: while the caller has not come
  std::unique_ptr<TelnetCodec> telnet_;
  std::optional<RloginWindowFilter> windowFilter_;
  bool logonTaken_ = false;
  std::string input_;
  std::size_t inputFrom_ = 0;
  bool drained_ = true;
  // Whether the descriptor may hold what the line has not read: false once a read came back
  // with all there was, until a wait reports input or the UART looks again.
  bool mayHoldInput_ = true;
  // When the carrier was last looked at, and whether the UART had taken all by then.
  int64_t hangupCheckedAtMs_ = -1;
  bool drainedAtCheck_ = false;
  bool waitLookedForHangup_ = false;
  OutputQueue output_;
  std::optional<int64_t> fullSinceMs_;
  // What the line is known to have room for, so that a full line costs no write that fails:
  // kFree until a write is not taken whole; kNone then, until a wait or a look sees room
  // (kSeen), which holds for one write; after that write kUnknown, which a look settles. A line
  // that was full once may be so again at any write: it does not go back to kFree.
  enum class Room { kFree, kNone, kSeen, kUnknown };
  bool HasRoom();
  void NoteRoom();
  void LookForRoomWhenDue();
  Room room_ = Room::kFree;
  std::optional<int64_t> roomLookDueMs_;  // while the line has no room
  bool lost_ = false;
  bool dtr_ = false, rts_ = false;
  bool rateSet_ = false;
  uint32_t rate_ = 0;
  int writeCalls_ = 0;
  int readCalls_ = 0;
  int hangupLooks_ = 0;
  CallerCharset charset_;
  std::optional<XtermStream> xterm_;
  // Bytes below this pass as they are, without a look at the line's state: 0x100 all of them,
  // 0x80 for a UTF-8 caller, 0 none (each byte then takes the whole way of Transmit).
  uint16_t passesAsIsBelow_ = 0;
  std::string adapted_;  // what the xterm stream made of one byte
};

}  // namespace host
