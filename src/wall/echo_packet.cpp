/*
 * Builds a packet around a single echomail message and reads packets back message by message. Both
 * directions follow one layout: a fixed header, then for each message a fixed head with its date,
 * three NUL-ended names and a NUL-ended text, and a zero word at the end. Reading shortens a view
 * of the packet as it takes each part, so the parts must be taken in file order. Messages go to
 * the callback as soon as they are parsed, which is why those before a damaged place still arrive.
 */
#include "wall/echo_packet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "wall/little_endian.h"

namespace wall {

namespace {

constexpr std::size_t kPacketHeaderSize = 58;
// Seven 16-bit words, as MakePacket appends them: the type, two nodes, two nets and two zero
// words.
constexpr std::size_t kMessageHeadSize = 14;
// The date's 19 characters and its NUL.
constexpr std::size_t kDateRoom = 20;
constexpr std::size_t kToRoom = 36, kFromRoom = 36, kSubjectRoom = 72;
constexpr uint16_t kPacketType = 2;
constexpr uint16_t kMessageType = 2;
constexpr uint16_t kCapability = 0x0001;
// Stands in the sender's net field when the sender is a point; the real net then goes to offset
// 38.
constexpr uint16_t kPointNet = 0xFFFF;
// The product code of a program without one of its own.
constexpr uint16_t kProductCode = 0x00FE;
constexpr std::size_t kMostTextBytes = 64 * 1024;

std::string PacketHeader(const PacketRoute& route, const std::tm& when) {
  std::string header(kPacketHeaderSize, '\0');
  const FtnAddress& from = route.from;
  const FtnAddress& to = route.to;
  PutLe(header, 0, from.node, 2);
  PutLe(header, 2, to.node, 2);
  PutLe(header, 4, static_cast<uint32_t>(when.tm_year + 1900), 2);
  // Months count from 0 here, as in tm: January is written as 0.
  PutLe(header, 6, static_cast<uint32_t>(when.tm_mon), 2);
  PutLe(header, 8, static_cast<uint32_t>(when.tm_mday), 2);
  PutLe(header, 10, static_cast<uint32_t>(when.tm_hour), 2);
  PutLe(header, 12, static_cast<uint32_t>(when.tm_min), 2);
  // A tm allows second 60 for a leap second; the header gets at most 59.
  PutLe(header, 14, static_cast<uint32_t>(std::min(when.tm_sec, 59)), 2);
  PutLe(header, 18, kPacketType, 2);
  PutLe(header, 20, from.point != 0 ? kPointNet : from.net, 2);
  PutLe(header, 22, to.net, 2);
  PutLe(header, 24, kProductCode & 0xFF, 1);
  PutLe(header, 25, 3, 1);
  // Replaces as many bytes as it inserts, so the header keeps its 58 bytes. The password's room is
  // offsets 26 to 33; more than 8 bytes would run into the zones that follow.
  header.replace(26, route.password.size(), route.password);
  PutLe(header, 34, from.zone, 2);
  PutLe(header, 36, to.zone, 2);
  PutLe(header, 38, from.point != 0 ? from.net : 0, 2);
  // The capability word with its bytes swapped, a copy that readers check against the plain one at
  // offset 44: 0x0001 is written here as 0x0100.
  PutLe(header, 40, static_cast<uint16_t>((kCapability >> 8) | (kCapability << 8)), 2);
  PutLe(header, 42, kProductCode >> 8, 1);
  PutLe(header, 43, 1, 1);
  PutLe(header, 44, kCapability, 2);
  PutLe(header, 46, from.zone, 2);
  PutLe(header, 48, to.zone, 2);
  PutLe(header, 50, from.point, 2);
  PutLe(header, 52, to.point, 2);
  return header;
}

std::string FtsDate(const std::tm& when) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<char, 32> text{};
  // Gives, for example, "05 Mar 24  07:08:09", with two blanks before the time. The remainders
  // hold each number to two digits, so the length stays at 19.
  std::snprintf(text.data(), text.size(), "%02d %s %02d  %02d:%02d:%02d", when.tm_mday % 100,
                kMonths[when.tm_mon % 12], when.tm_year % 100, when.tm_hour % 100,
                when.tm_min % 100, when.tm_sec % 100);
  return std::string(text.data(), kDateRoom - 1);
}

std::string Field(const std::string& text, std::size_t room) {
  // A room of 36 keeps at most 35 bytes and the NUL. Shorter text is not padded, so the names vary
  // in length and must be read up to their NULs.
  return text.substr(0, room - 1) + '\0';
}

std::string EchoText(const PacketRoute& route, const EchoMessage& message,
                     const std::string& originName) {
  // The area line has to come first: ReadEchoText looks for it nowhere else.
  std::string text = "AREA:" + route.area + "\r";
  text += "\x01MSGID: " + message.msgid + "\r";
  text += "\x01PID: " + message.pid + "\r";
  text += "\x01TZUTC: " + message.tzutc + "\r";
  // The literal is split because C++ would read the C of CHRS as another hex digit of \x01.
  text += std::string("\x01") + "CHRS: " + kCharsetKludge + "\r";
  // Added as it stands, so the body must end in CR for the tear line to start a line of its own.
  text += message.body;
  text += std::string("--- ") + message.pid + "\r";
  text += " * Origin: " + originName + " (" + FormatFtnAddress(message.origin) + ")\r";
  return text;
}

// The bytes of a NUL-ended field at most room long (its NUL counted); none when it runs on.
bool TakeField(std::string_view& rest, std::size_t room, std::string& into) {
  const std::size_t end = rest.substr(0, room).find('\0');
  if (end == std::string_view::npos) return false;
  into.assign(rest.substr(0, end));
  rest.remove_prefix(end + 1);
  return true;
}

std::string_view TakeLine(std::string_view& text) {
  // Without a CR the whole rest is the line, and both minimums keep the positions inside the text.
  const std::size_t end = std::min(text.find('\r'), text.size());
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return line;
}

// Splits an echomail text into its area, kludges and body; false when it has no AREA line.
bool ReadEchoText(std::string_view text, const std::string& area, EchoMessage& message) {
  const std::string_view first = TakeLine(text);
  if (!first.starts_with("AREA:") || first.substr(5) != area) return false;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    if (!line.starts_with('\x01')) {
      // Tear and Origin lines carry no \x01, so they stay in the body. A last line without CR gets
      // one.
      message.body.append(line).append("\r");
      continue;
    }
    // The substr counts are the prefix lengths with \x01 and the blank: 8 for MSGID, 6 for PID.
    // Other kludges are dropped, and of a repeated one the last counts.
    if (line.starts_with("\x01MSGID: ")) message.msgid = line.substr(8);
    if (line.starts_with("\x01PID: ")) message.pid = line.substr(6);
    if (line.starts_with("\x01TZUTC: ")) message.tzutc = line.substr(8);
  }
  return true;
}

}  // namespace

std::string MakePacket(const PacketRoute& route, const EchoMessage& message,
                       const std::string& originName, int64_t localTime) {
  const std::time_t seconds = static_cast<std::time_t>(localTime);
  std::tm when{};
  // localTime already holds local seconds, so it is split without another time zone shift.
  gmtime_r(&seconds, &when);
  std::string packet = PacketHeader(route, when);
  AppendLe(packet, kMessageType, 2);
  AppendLe(packet, route.from.node, 2);
  AppendLe(packet, route.to.node, 2);
  AppendLe(packet, route.from.net, 2);
  AppendLe(packet, route.to.net, 2);
  AppendLe(packet, 0, 2);
  AppendLe(packet, 0, 2);
  packet += FtsDate(when) + '\0';
  packet += Field(message.to, kToRoom) + Field(message.from, kFromRoom) +
            Field(message.subject, kSubjectRoom);
  packet += EchoText(route, message, originName) + '\0';
  // The end mark stands where the next message's type would be, which is what stops ReadPacket's
  // loop.
  packet += std::string(2, '\0');
  return packet;
}

PacketReading ReadPacket(std::string_view packet, const std::string& area,
                         const std::function<void(const EchoMessage&)>& take) {
  PacketReading reading;
  if (packet.size() < kPacketHeaderSize || Le16(packet, 18) != kPacketType) {
    reading.problem = "it is not a type-2 packet";
    return reading;
  }
  reading.isPacket = true;
  std::string_view rest = packet.substr(kPacketHeaderSize);
  // A word other than 2 ends the loop; the check after it tells the end mark from damage.
  while (rest.size() >= 2 && Le16(rest, 0) == kMessageType) {
    // Leaves the type word in rest, so a message cut short in its first 34 bytes is reported below
    // as a missing end mark.
    if (rest.size() < kMessageHeadSize + kDateRoom) break;
    rest.remove_prefix(kMessageHeadSize + kDateRoom);
    EchoMessage message;
    std::string body;
    if (!TakeField(rest, kToRoom, message.to) || !TakeField(rest, kFromRoom, message.from) ||
        !TakeField(rest, kSubjectRoom, message.subject)) {
      reading.problem = "a message's names run past their room";
      return reading;
    }
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) {
      reading.problem = "it ends inside a message";
      return reading;
    }
    // Only the text handed to the parser is cut at 64 KB; rest still moves past the full text, so
    // the next message is found.
    if (ReadEchoText(rest.substr(0, std::min(end, kMostTextBytes)), area, message)) take(message);
    rest.remove_prefix(end + 1);
  }
  if (rest.size() < 2 || Le16(rest, 0) != 0) reading.problem = "it ends without its end mark";
  return reading;
}

}  // namespace wall
