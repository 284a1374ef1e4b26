/*
 * Sifts the caller's bytes for position answers while any are due. Take gathers a candidate in
 * held_ byte by byte, Matches judges it after each one, and TakeAnswer stores a complete one and
 * lowers due_. Bytes that prove to be no answer go on to keys in their old order. held_ lives on
 * between calls, so an answer may arrive split.
 */
#include "host/charset/cursor_reports.h"

namespace host {

namespace {

constexpr int kMostDigits = 6;  // per number: rows and columns of any real terminal
// The four are ESC, "[", ";" and "R", which makes 16 bytes.
constexpr std::size_t kLongestAnswer = 2 * kMostDigits + 4;

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

// held_ must not be empty: Take adds a byte before it asks.
CursorReports::Match CursorReports::Matches() const {
  if (held_.size() > kLongestAnswer || held_[0] != '\x1B') return Match::kNone;
  if (held_.size() == 1) return Match::kPartial;
  if (held_[1] != '[') return Match::kNone;
  bool separated = false;
  int digitsBefore = 0, digitsAfter = 0;
  for (std::size_t at = 2; at < held_.size(); ++at) {
    const char ch = held_[at];
    int& digits = separated ? digitsAfter : digitsBefore;
    if (IsDigit(ch) && digits < kMostDigits) {
      ++digits;
    } else if (ch == ';' && !separated && digitsBefore > 0) {
      separated = true;
    } else if (ch == 'R' && digitsAfter > 0 && at + 1 == held_.size()) {
      return Match::kComplete;
    } else {
      return Match::kNone;
    }
  }
  return Match::kPartial;
}

void CursorReports::TakeAnswer() {
  const std::size_t separator = held_.find(';');
  // In ESC[12;40R the separator is at 4, so the parts are substr(2, 2), "12", and substr(5, 2),
  // "40"; six digits at most always fit an int.
  received_.push_back({std::stoi(held_.substr(2, separator - 2)),
                       std::stoi(held_.substr(separator + 1, held_.size() - separator - 2))});
  --due_;
  held_.clear();
}

void CursorReports::Take(const std::string& bytes, std::string& keys, bool holdPartial) {
  for (char byte : bytes) {
    if (due_ == 0 || (held_.empty() && byte != '\x1B')) {
      keys.push_back(byte);
      continue;
    }
    held_.push_back(byte);
    switch (Matches()) {
      case Match::kComplete:
        TakeAnswer();
        break;
      case Match::kNone:
        // Not an answer: the held bytes are keys, and the last one may begin an answer.
        held_.pop_back();
        keys += held_;
        held_.clear();
        if (byte == '\x1B')
          held_.push_back(byte);
        else
          keys.push_back(byte);
        break;
      case Match::kPartial:
        break;
    }
  }
  if (!holdPartial) {
    keys += held_;
    held_.clear();
  }
}

}  // namespace host
