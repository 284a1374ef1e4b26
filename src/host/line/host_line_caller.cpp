// The caller's line: what the board says about where the caller is, and what the caller's
// terminal says about its character set.
#include <chrono>

#include "host/line/host_line.h"
#include "host/line/line_handover.h"
#include "host/system/host_wait.h"

namespace host {

void HostLine::TakeHandover(const pc::LineHandover& handover) {
  if (state_ == State::kClosed) form_ = HandedOverForm(form_, handover, context_);
}

void HostLine::LearnCaller() {
  if (state_ != State::kActive || lost_ || !charset_.WantsToAsk()) return;
  const std::string question = charset_.Ask();
  SendToCaller(question.data(), question.size());
  Flush();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(CallerCharset::kAnswerTimeoutMs);
  while (!charset_.Answered() && !lost_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    WaitSet set;
    set.Add(device_->inputFd(), POLLIN);
    // A signal ends the question; the door's next wait answers the signal.
    if (WaitOnce(set, static_cast<int>(left))) break;
    if (set.Ready(device_->inputFd())) ReadOnce();
  }
  const std::string erase = charset_.Decide();
  SendToCaller(erase.data(), erase.size());
  FollowTheTerminal();
}

}  // namespace host
