// The packet the door makes for a post, read field by field as FTS-0001 and FSC-0048 lay it
// out, and packets read back whole, cut short or damaged.
#include "wall/echo_packet.h"

#include <gtest/gtest.h>

#include "support/jam_format.h"

namespace {

using namespace std::string_literals;
using jam_format::U16;

// Packets are built by wall::MakePacket from one route and one message, then checked in two ways:
// by fixed byte offsets, and by a round trip through wall::ReadPacket. The tests share kRoute and
// Message(), so a change to either moves the numbers they expect. The offsets rest on a 58-byte
// packet header and the 34 bytes of message header before the names. ReadPacket gives the messages
// of the wanted area to a callback and returns what went wrong, so the tests look at both.
const wall::PacketRoute kRoute{{21, 1, 999, 2}, {21, 1, 100, 0}, "secret", "FSX_DAT"};
constexpr int64_t kWritten = 1798810805;  // 2027-01-01 13:40:05 as local time

wall::EchoMessage Message() {
  wall::EchoMessage message;
  message.from = "Night Owl";
  message.to = "IBBS1LINE";
  message.subject = "InterBBS Oneliner";
  message.msgid = "21:1/999.2 00000001";
  message.pid = "Scrivlet 3.1";
  message.tzutc = "0100";
  message.body = "Author: Night Owl\rSource: Board A\rOneliner: hello\r";
  message.origin = {21, 1, 999, 2};
  return message;
}

TEST(EchoPacket, TheHeaderIsTypeTwoPlusFromAPoint) {
  const std::string packet = wall::MakePacket(kRoute, Message(), "Board A", kWritten);
  EXPECT_EQ(U16(packet, 0), 999);      // origNode
  EXPECT_EQ(U16(packet, 2), 100);      // destNode
  EXPECT_EQ(U16(packet, 4), 2027);     // year
  EXPECT_EQ(U16(packet, 6), 0);        // January
  EXPECT_EQ(U16(packet, 8), 1);        // day
  EXPECT_EQ(U16(packet, 10), 13);      // hour
  EXPECT_EQ(U16(packet, 18), 2);       // packet type
  // The sender is point 2, so this field holds 0xFFFF and the real net 1 stands at offset 38
  // instead.
  EXPECT_EQ(U16(packet, 20), 0xFFFF);  // origNet of a point
  EXPECT_EQ(U16(packet, 22), 1);       // destNet
  // The field is eight bytes wide, so "secret" is followed by two zeros; the length given to
  // std::string keeps them in the comparison.
  EXPECT_EQ(packet.substr(26, 8), std::string("secret\0\0", 8));
  EXPECT_EQ(U16(packet, 34), 21);
  EXPECT_EQ(U16(packet, 36), 21);
  EXPECT_EQ(U16(packet, 38), 1);       // auxNet: the point's net
  EXPECT_EQ(U16(packet, 40), 0x0100);  // the capability word swapped
  EXPECT_EQ(U16(packet, 44), 0x0001);
  EXPECT_EQ(U16(packet, 50), 2);  // origPoint
  EXPECT_EQ(U16(packet, 52), 0);
  EXPECT_EQ(U16(packet, 58), 2);      // the message's type
  EXPECT_EQ(U16(packet, 58 + 6), 1);  // its origNet: the real one
  // Nineteen characters and a zero fill the 20 bytes up to offset 34 of the message, where the
  // names begin.
  EXPECT_EQ(packet.substr(58 + 14, 20), std::string("01 Jan 27  13:40:05\0", 20));
  // One zero ends the text and a two-byte zero ends the packet.
  EXPECT_EQ(packet.substr(packet.size() - 3), std::string(3, '\0'));
}

TEST(EchoPacket, TheTextCarriesAreaKludgesBodyTearAndOrigin) {
  const std::string packet = wall::MakePacket(kRoute, Message(), "Board A", kWritten);
  // The length counts the zeros that end the names: 10 + 10 + 18 = 38.
  const std::string names = std::string("IBBS1LINE\0Night Owl\0InterBBS Oneliner\0", 38);
  const std::size_t at = packet.find(names);
  ASSERT_EQ(at, 58U + 34U);
  const std::string text = packet.substr(at + names.size());
  // The s suffix keeps the zeros at the end. CHRS stands in a literal of its own because its C
  // would otherwise be read as a hex digit of \x01.
  EXPECT_EQ(text,
            "AREA:FSX_DAT\r\x01MSGID: 21:1/999.2 00000001\r\x01PID: Scrivlet 3.1\r"
            "\x01TZUTC: 0100\r\x01"
            "CHRS: CP437 2\r"
            "Author: Night Owl\rSource: Board A\rOneliner: hello\r"
            "--- Scrivlet 3.1\r * Origin: Board A (21:1/999.2)\r\0\0\0"s);
}

TEST(EchoPacket, ReadsBackTheMessageOfItsArea) {
  std::vector<wall::EchoMessage> read;
  const wall::PacketReading reading =
      wall::ReadPacket(wall::MakePacket(kRoute, Message(), "Board A", kWritten), "FSX_DAT",
                       [&read](const wall::EchoMessage& m) { read.push_back(m); });
  EXPECT_TRUE(reading.isPacket);
  EXPECT_EQ(reading.problem, "");
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].from, "Night Owl");
  EXPECT_EQ(read[0].to, "IBBS1LINE");
  EXPECT_EQ(read[0].subject, "InterBBS Oneliner");
  EXPECT_EQ(read[0].msgid, "21:1/999.2 00000001");
  EXPECT_TRUE(read[0].body.starts_with(Message().body)) << read[0].body;
}

TEST(EchoPacket, AnotherAreaIsPassedOver) {
  int read = 0;
  wall::ReadPacket(wall::MakePacket(kRoute, Message(), "Board A", kWritten), "OTHER",
                   [&read](const wall::EchoMessage&) { ++read; });
  EXPECT_EQ(read, 0);
}

TEST(EchoPacket, EveryCutOfAPacketReadsSafelyAndTellsWhatIsWrong) {
  const std::string packet = wall::MakePacket(kRoute, Message(), "Board A", kWritten);
  // The longest cut is three bytes short and so lacks the zero that ends the text. One byte more
  // would make the message whole, and the checks below would no longer hold.
  for (std::size_t length = 0; length < packet.size() - 2; ++length) {
    int read = 0;
    const wall::PacketReading reading = wall::ReadPacket(
        packet.substr(0, length), "FSX_DAT", [&read](const wall::EchoMessage&) { ++read; });
    EXPECT_NE(reading.problem, "") << length;
    EXPECT_EQ(read, 0) << length;
  }
}

TEST(EchoPacket, NamesWithoutTheirEndAreADamagedPacket) {
  std::string packet = wall::MakePacket(kRoute, Message(), "Board A", kWritten);
  // The replacement is as long as the names, so the bytes after them stay in place and only the
  // ending zeros are lost.
  packet.replace(58 + 34, 38, std::string(38, 'x'));
  const wall::PacketReading reading =
      wall::ReadPacket(packet, "FSX_DAT", [](const wall::EchoMessage&) { FAIL(); });
  EXPECT_EQ(reading.problem, "a message's names run past their room");
}

}  // namespace
