#include "host/charset/xterm_stream.h"

#include <algorithm>

namespace host {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kCancel = 0x18;
constexpr int kTabStop = 8;
constexpr int kLargestParameter = 9999;
// Rows 1-23 scroll as the PC's text window does; setting them puts the cursor home.
constexpr const char* kWindowSetup = "\x1B[1;23r";
constexpr const char* kHome = "\x1B[H";
constexpr const char* kClearAndHome = "\x1B[2J\x1B[H";
// Saves the cursor (ESC 7), sets the whole screen to scroll (which puts the cursor home) and
// restores it (ESC 8).
constexpr const char* kWholeScreenBack = "\0337\x1B[r\0338";

bool IsControl(uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

void XtermStream::Adapt(uint8_t byte, std::string& out) {
  if (!started_) Start(out);
  switch (parse_) {
    case Parse::kText:
      return AdaptText(byte, out);
    case Parse::kEscape:
      return AdaptEscape(byte, out);
    case Parse::kSequence:
      return AdaptSequence(byte, out);
  }
}

std::string XtermStream::End() const {
  return started_ ? kWholeScreenBack : "";
}

void XtermStream::Start(std::string& out) {
  started_ = true;
  out += kWindowSetup;
  column_ = 1;
}

void XtermStream::AdaptText(uint8_t byte, std::string& out) {
  if (byte == kEscape) {
    parse_ = Parse::kEscape;
    out.push_back(static_cast<char>(byte));
  } else if (byte == kFormFeed) {
    out += kClearAndHome;
    column_ = 1;
  } else if (byte == kTab) {
    Tab(out);
  } else if (byte == kBackspace || byte == kDelete) {
    Erase(out);
  } else if (IsControl(byte)) {
    Control(byte, out);
  } else {
    Glyph(byte, out);
  }
}

void XtermStream::AdaptEscape(uint8_t byte, std::string& out) {
  if (byte < 0x20 || byte > 0x7E) {
    // Not the end of an escape: the terminal drops the escape, and the byte goes on as text.
    parse_ = Parse::kText;
    out.push_back(static_cast<char>(kCancel));
    return AdaptText(byte, out);
  }
  out.push_back(static_cast<char>(byte));
  if (byte != '[') {
    parse_ = Parse::kText;
    return;
  }
  parse_ = Parse::kSequence;
  parameters_[0] = parameters_[1] = 0;
  parameterIndex_ = 0;
  plainParameters_ = true;
}

void XtermStream::AdaptSequence(uint8_t byte, std::string& out) {
  if (byte < 0x20 || byte > 0x7E) {
    // The PC ends the sequence there, carries nothing out and loses the byte; the terminal is
    // told to do the same.
    parse_ = Parse::kText;
    out.push_back(static_cast<char>(kCancel));
    return;
  }
  out.push_back(static_cast<char>(byte));
  if (byte < 0x40) return TakeParameterByte(byte);
  parse_ = Parse::kText;
  if (plainParameters_) CarryOut(byte, out);
}

void XtermStream::TakeParameterByte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (parameterIndex_ > 1) return;
    int& value = parameters_[parameterIndex_];
    value = std::min(value * 10 + (byte - '0'), kLargestParameter);
  } else if (byte == ';') {
    parameterIndex_ = std::min(parameterIndex_ + 1, 2);
  } else {
    plainParameters_ = false;
  }
}

int XtermStream::Parameter(int index, int missing) const {
  if (index > parameterIndex_ || parameters_[index] == 0) return missing;
  return parameters_[index];
}

void XtermStream::CarryOut(uint8_t final, std::string& out) {
  switch (final) {
    case 'H':
    case 'f':
      return MoveTo(Parameter(1, 1));
    case 'C':
      return MoveTo(column_ + Parameter(0, 1));
    case 'D':
      return MoveTo(column_ - Parameter(0, 1));
    case 'J':
      if (Parameter(0, 0) != 2) return;
      out += kHome;
      return MoveTo(1);
    default:
      return;
  }
}

void XtermStream::MoveTo(int column) {
  column_ = std::clamp(column, 1, kColumns);
}

// Written in column 80, a character moves the cursor on at once, as on the PC; the terminal would
// wait for the next character.
void XtermStream::Glyph(uint8_t byte, std::string& out) {
  out.push_back(static_cast<char>(byte));
  if (column_ < kColumns) {
    ++column_;
    return;
  }
  out += "\r\n";
  column_ = 1;
}

// Blanks up to the next tab stop, at least one: from column 73 they fill the row and wrap.
void XtermStream::Tab(std::string& out) {
  do {
    Glyph(' ', out);
  } while (column_ % kTabStop != 1);
}

// The PC's backspace erases what it moves over, and does nothing in column 1.
void XtermStream::Erase(std::string& out) {
  if (column_ == 1) return;
  out += "\b \b";
  --column_;
}

void XtermStream::Control(uint8_t byte, std::string& out) {
  out.push_back(static_cast<char>(byte));
  if (byte == kCarriageReturn) column_ = 1;
}

}  // namespace host
