// The caller's line: what the board says about where the caller is, and what the caller's
// terminal says about its character set.
#include <poll.h>

#include <chrono>

#include "host/host_line.h"
#include "host/line_handover.h"
#include "host/signals.h"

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
    pollfd fds[2] = {{device_->inputFd(), POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) < 0) continue;
    // A signal ends the question; the door's next wait answers the signal.
    if (fds[1].revents) break;
    if (fds[0].revents) ReadOnce();
  }
  const std::string erase = charset_.Decide();
  SendToCaller(erase.data(), erase.size());
}

}  // namespace host
