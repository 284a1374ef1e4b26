/*
 * Builds and reads the messages between a door and its consoles. A frame is a type byte, a length
 * in two bytes and the payload, with numbers sent high byte first. The Encode functions return
 * whole frames, while the Decode functions take only the payload that FrameReader::Next has cut
 * out of the stream. A payload that does not fit its message decodes to nullopt, and the caller
 * decides what follows.
 */
#include "host/console/console_protocol.h"

namespace console {

namespace {

// Version, node, pid, minutes on, minutes left and consoles make 13 bytes; the caller's name is
// whatever follows.
constexpr std::size_t kWelcomeFixedBytes = 1 + 2 + 4 + 2 + 2 + 2;
// Cursor column, cursor row, flags and bells make 7 bytes ahead of the screen memory.
constexpr std::size_t kScreenFixedBytes = 1 + 1 + 1 + 4;
constexpr uint8_t kCursorHiddenFlag = 1;

// A new message type must be added to this list too, or FrameReader takes it for a broken stream.
bool KnownType(uint8_t type) {
  for (Message known :
       {Message::kHello, Message::kKeys, Message::kSize, Message::kShellInput, Message::kWelcome,
        Message::kRefused, Message::kScreen, Message::kEnd, Message::kShellBegins,
        Message::kShellOutput, Message::kShellEnds, Message::kNotice})
    if (type == static_cast<uint8_t>(known)) return true;
  return false;
}

// 300 in two bytes goes out as 0x01 0x2C. Bits above the given width are dropped.
void PutNumber(std::string& out, uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

// Callers check the length first. The cast to uint8_t stops a byte such as 0xFF from being
// sign-extended over the higher bits.
uint32_t GetNumber(const std::string& in, std::size_t at, int bytes) {
  uint32_t value = 0;
  for (int index = 0; index < bytes; ++index)
    value = (value << 8) | static_cast<uint8_t>(in[at + index]);
  return value;
}

}  // namespace

std::string Encode(Message type, const std::string& payload) {
  std::string out(1, static_cast<char>(type));
  // The length field ends at 65535, and a reader accepts no more than kMaxPayload, so the payload
  // has to keep within both.
  PutNumber(out, static_cast<uint32_t>(payload.size()), 2);
  return out + payload;
}

std::optional<Frame> FrameReader::Next() {
  if (broken_ || pending_.size() < kHeaderBytes) return std::nullopt;
  const uint8_t type = static_cast<uint8_t>(pending_[0]);
  const std::size_t length = GetNumber(pending_, 1, 2);
  // Judged from the header alone, before waiting for a payload. With no believable length the next
  // frame's start cannot be found, so Next yields nothing more once broken_ is set.
  if (!KnownType(type) || length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  // The header stays in pending_ as well, and is read again when more bytes have been fed.
  if (pending_.size() < kHeaderBytes + length) return std::nullopt;
  Frame frame{static_cast<Message>(type), pending_.substr(kHeaderBytes, length)};
  pending_.erase(0, kHeaderBytes + length);
  return frame;
}

std::string EncodeHello(Purpose purpose) {
  std::string payload;
  PutNumber(payload, kProtocolVersion, 1);
  PutNumber(payload, static_cast<uint8_t>(purpose), 1);
  return Encode(Message::kHello, payload);
}

std::string EncodeSize(int columns, int rows) {
  std::string payload;
  PutNumber(payload, static_cast<uint32_t>(columns), 2);
  PutNumber(payload, static_cast<uint32_t>(rows), 2);
  return Encode(Message::kSize, payload);
}

std::optional<ConsoleSize> DecodeSize(const std::string& payload) {
  if (payload.size() != 4) return std::nullopt;
  const ConsoleSize size{static_cast<int>(GetNumber(payload, 0, 2)),
                         static_cast<int>(GetNumber(payload, 2, 2))};
  if (size.columns == 0 || size.rows == 0) return std::nullopt;
  return size;
}

std::string EncodeWelcome(const DoorFacts& facts) {
  std::string payload;
  PutNumber(payload, kProtocolVersion, 1);
  PutNumber(payload, static_cast<uint32_t>(facts.node), 2);
  PutNumber(payload, static_cast<uint32_t>(facts.pid), 4);
  // Minutes may be negative: -1 goes out as 0xFFFF, and the cast to int16_t in DecodeWelcome makes
  // it -1 again.
  PutNumber(payload, static_cast<uint16_t>(facts.minutesOn), 2);
  PutNumber(payload, static_cast<uint16_t>(facts.minutesLeft), 2);
  PutNumber(payload, static_cast<uint32_t>(facts.consoles), 2);
  // A long name is cut so that the whole payload still fits kMaxPayload.
  payload += facts.callerName.substr(0, kMaxPayload - kWelcomeFixedBytes);
  return Encode(Message::kWelcome, payload);
}

std::optional<DoorFacts> DecodeWelcome(const std::string& payload) {
  if (payload.size() < kWelcomeFixedBytes) return std::nullopt;
  DoorFacts facts;
  facts.node = static_cast<int>(GetNumber(payload, 1, 2));
  facts.pid = static_cast<int>(GetNumber(payload, 3, 4));
  facts.minutesOn = static_cast<int16_t>(GetNumber(payload, 7, 2));
  facts.minutesLeft = static_cast<int16_t>(GetNumber(payload, 9, 2));
  facts.consoles = static_cast<int>(GetNumber(payload, 11, 2));
  facts.callerName = payload.substr(kWelcomeFixedBytes);
  return facts;
}

std::string EncodeScreen(const pc::TextScreen& screen, bool cursorHidden) {
  std::string payload;
  PutNumber(payload, static_cast<uint32_t>(screen.cursorColumn()), 1);
  PutNumber(payload, static_cast<uint32_t>(screen.cursorRow()), 1);
  PutNumber(payload, cursorHidden ? kCursorHiddenFlag : 0, 1);
  // The running total, not the rings since the last screen: the console compares it with the total
  // it had before.
  PutNumber(payload, static_cast<uint32_t>(screen.bells()), 4);
  payload.append(reinterpret_cast<const char*>(screen.memory()), pc::TextScreen::kBytes);
  return Encode(Message::kScreen, payload);
}

std::optional<ScreenUpdate> DecodeScreen(const std::string& payload) {
  if (payload.size() != kScreenFixedBytes + pc::TextScreen::kBytes) return std::nullopt;
  ScreenUpdate update;
  update.cursorColumn = static_cast<int>(GetNumber(payload, 0, 1));
  update.cursorRow = static_cast<int>(GetNumber(payload, 1, 1));
  update.cursorHidden = (GetNumber(payload, 2, 1) & kCursorHiddenFlag) != 0;
  update.bells = GetNumber(payload, 3, 4);
  update.memory = payload.substr(kScreenFixedBytes);
  // Columns and rows count from 1. They are checked here because the console hands them to GotoXY
  // unchanged.
  const bool cursorOnScreen = update.cursorColumn >= 1 &&
                              update.cursorColumn <= pc::TextScreen::kColumns &&
                              update.cursorRow >= 1 && update.cursorRow <= pc::TextScreen::kRows;
  if (!cursorOnScreen) return std::nullopt;
  return update;
}

}  // namespace console
