/*
 * Feeds RloginHandshakeReader the opening bytes of an rlogin connection: one NUL, then three
 * fields that each end in a NUL. TakeInPieces gives a single reader one piece after another, so
 * the reader has to carry its state between calls. The tests cover where the bytes are cut, empty
 * fields, a missing first NUL and the size limit.
 */
#include "host/line/rlogin_handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using namespace std::string_literals;
using Progress = RloginHandshakeReader::Progress;

struct Taken {
  Progress progress = Progress::kIncomplete;
  std::string rest;
  RloginHandshake handshake;
};

Taken TakeInPieces(const std::vector<std::string>& pieces) {
  RloginHandshakeReader reader;
  Taken taken;
  // Only the progress of the last piece is kept, while rest goes into every call. ByteByByte sends
  // y and the carriage return in two calls after the final NUL, so Take must append to rest and go
  // on reporting kComplete.
  for (const std::string& piece : pieces)
    taken.progress = reader.Take(piece.data(), piece.size(), taken.rest);
  taken.handshake = reader.handshake();
  return taken;
}

struct Split {
  const char* name;
  std::vector<std::string> pieces;
};
void PrintTo(const Split& c, std::ostream* os) {
  *os << c.name;
}

class HandshakeSplit : public testing::TestWithParam<Split> {};

// However the sender cuts it, the fields are the same and what follows is the caller's.
TEST_P(HandshakeSplit, GivesTheSameFields) {
  const Taken taken = TakeInPieces(GetParam().pieces);
  ASSERT_EQ(taken.progress, Progress::kComplete);
  EXPECT_EQ(taken.handshake.clientUser, "alias");
  EXPECT_EQ(taken.handshake.serverUser, "[dp]Night Owl");
  EXPECT_EQ(taken.handshake.terminal, "ansi/38400");
  EXPECT_EQ(taken.rest, "y\r");
}

// The s suffix makes strings that keep their embedded NULs; a plain literal turned into a
// std::string would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Senders, HandshakeSplit,
    testing::Values(Split{"OneWrite", {"\0alias\0[dp]Night Owl\0ansi/38400\0y\r"s}},
                    Split{"FieldByField",
                          {"\0"s, "alias\0"s, "[dp]Night Owl\0"s, "ansi/38400\0"s, "y\r"}},
                    Split{"ByteByByte",
                          [] {
                            std::vector<std::string> bytes;
                            for (char c : "\0alias\0[dp]Night Owl\0ansi/38400\0y\r"s)
                              bytes.emplace_back(1, c);
                            return bytes;
                          }()},
                    Split{"KeysInTheLastWrite", {"\0alias\0"s, "[dp]Night Owl\0ansi/38400\0y\r"s}}),
    [](const testing::TestParamInfo<Split>& info) { return std::string(info.param.name); });

TEST(RloginHandshake, EmptyFieldsAreFields) {
  // The first NUL opens the handshake and the second ends an empty clientUser. The last two end
  // serverUser and an empty terminal.
  const Taken taken = TakeInPieces({"\0\0Night Owl\0\0"s});
  ASSERT_EQ(taken.progress, Progress::kComplete);
  EXPECT_EQ(taken.handshake.clientUser, "");
  EXPECT_EQ(taken.handshake.serverUser, "Night Owl");
  EXPECT_EQ(taken.handshake.terminal, "");
  EXPECT_EQ(taken.rest, "");
}

TEST(RloginHandshake, IsIncompleteUntilItsLastNul) {
  // All the text has arrived, but without a closing NUL the terminal field might still grow.
  EXPECT_EQ(TakeInPieces({"\0alias\0Night Owl\0ansi/38400"s}).progress, Progress::kIncomplete);
}

TEST(RloginHandshake, WithoutItsFirstNulIsMalformed) {
  EXPECT_EQ(TakeInPieces({"alias\0Night Owl\0ansi\0"s}).progress, Progress::kMalformed);
}

TEST(RloginHandshake, LongerThanOneKibibyteIsMalformed) {
  // A name of kLongest bytes is over the limit as soon as the other fields and NULs are added.
  const std::string longName(RloginHandshakeReader::kLongest, 'n');
  EXPECT_EQ(TakeInPieces({"\0alias\0"s + longName + "\0ansi\0"s}).progress, Progress::kMalformed);
  // Four NULs surround this name, so kLongest - 4 bytes bring the whole handshake to exactly
  // kLongest, which must still pass. The limit counts the NULs, not just the text.
  const std::string justFits(RloginHandshakeReader::kLongest - 4, 'n');
  EXPECT_EQ(TakeInPieces({"\0\0"s + justFits + "\0\0"s}).progress, Progress::kComplete);
}

}  // namespace
}  // namespace host
