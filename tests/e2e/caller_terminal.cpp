/*
 * Plays the caller's side of the connection: bytes from the socket are kept raw, drawn by the
 * emulator and, if the terminal answers, replied to. WaitForScreen repeats this until a text is on
 * the drawn screen. Reading and answering happen only in Pump, so a question from the door stays
 * unanswered until a test waits or pumps.
 */
#include "e2e/caller_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "e2e/door_process.h"

namespace e2e {

CallerAtTerminal::CallerAtTerminal(int fd, const Terminal& terminal)
    : fd_(fd),
      screen_(terminal.charset, CallerScreen::kDefaultColumns, terminal.rows, terminal.kind),
      answers_(terminal.answers) {}

bool CallerAtTerminal::WaitForScreen(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Screen().find(text) == std::string::npos) {
    // The screen is checked before the clock, so text already drawn counts even with a timeout of
    // 0.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(50);
  }
  return true;
}

bool CallerAtTerminal::Pump(int timeoutMs) {
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  const std::string bytes(buffer, static_cast<std::size_t>(got));
  received_ += bytes;
  screen_.Feed(bytes);
  // Taken even when they are withheld, so that old answers do not pile up in the emulator.
  const std::string answers = screen_.TakeAnswers();
  if (answers_) Send(fd_, answers);
  return true;
}

std::string CallerAtTerminal::Screen() const {
  std::string text;
  for (int row = 1; row <= screen_.rows(); ++row)
    text += screen_.RowUtf8(row) + "\n";
  return text;
}

}  // namespace e2e
