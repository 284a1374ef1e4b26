// Posts handed over one after another: each has a serial of its own, after the last one given
// and the clock, whichever is later, and wall.que holds a post only while it waits.
#include "wall/wall_out.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/board_test.h"
#include "support/jam_format.h"

namespace {

constexpr int64_t kNow = 1798800000;

class WallOutTest : public BoardTest {
 protected:
  WallOutTest() {
    config.joinsWall = true;
    config.address = {21, 1, 999, 0};
    config.jam = "fsx_dat";
  }

  // Returns the problem told, which is empty when the post went out.
  std::string HandOver(const std::string& text, int64_t now) {
    std::string problem;
    EXPECT_EQ(Run([&] {
                problem = wall::HandOverPost(config, "Board A", {"Ann", text, ""}, now);
              }),
              std::nullopt);
    return problem;
  }

  // The MSGID a post with this serial has.
  static std::string MsgId(int64_t serial) {
    char text[32];
    // The serial is written as at least eight hex digits in lower case, padded with zeros. Even
    // sixteen digits would fit: 9 + 16 + 1 = 26 bytes of the 32.
    std::snprintf(text, sizeof text, "21:1/999 %08llx", static_cast<unsigned long long>(serial));
    return text;
  }

  std::vector<std::string> MsgIdsInTheBase() const {
    std::vector<std::string> msgids;
    // Subfield 4 of a JAM header holds the MSGID.
    for (const jam_format::Header& header : jam_format::ReadBase("fsx_dat").headers)
      msgids.push_back(header.subfields.find(4)->second);
    return msgids;
  }

  wall::WallConfig config;
};

TEST_F(WallOutTest, PostsOfOneSecondHaveSerialsOfTheirOwnAndTheNextSecondFollowsThem) {
  for (const char* text : {"one", "two", "three"})
    ASSERT_EQ(HandOver(text, kNow), "");
  // The clock now says kNow + 1, but the three posts before have used serials up to kNow + 2, so
  // this one gets kNow + 3.
  ASSERT_EQ(HandOver("four", kNow + 1), "");
  EXPECT_EQ(MsgIdsInTheBase(), (std::vector<std::string>{MsgId(kNow), MsgId(kNow + 1),
                                                         MsgId(kNow + 2), MsgId(kNow + 3)}));
}

TEST_F(WallOutTest, TheSerialFollowsTheOneThatAQueueOfAnEarlierVersionKept) {
  // The number kept is the next serial to give, not the last one given: the first post gets kNow +
  // 100 itself.
  WriteFile("wall.que", std::to_string(kNow + 100) + "\n");
  ASSERT_EQ(HandOver("one", kNow), "");
  ASSERT_EQ(HandOver("two", kNow), "");
  EXPECT_EQ(MsgIdsInTheBase(), (std::vector<std::string>{MsgId(kNow + 100), MsgId(kNow + 101)}));
}

TEST_F(WallOutTest, WallQueHoldsAPostOnlyUntilItIsHandedOver) {
  ASSERT_EQ(HandOver("one", kNow), "");
  EXPECT_EQ(ReadFile("wall.que").find("\tAnn\t"), std::string::npos) << ReadFile("wall.que");

  // The directory is not there, so the append fails and the post has to stay in the queue.
  config.jam = "missing/fsx_dat";
  EXPECT_NE(HandOver("two", kNow), "");
  EXPECT_NE(ReadFile("wall.que").find("\tAnn\ttwo\t"), std::string::npos) << ReadFile("wall.que");

  config.jam = "fsx_dat";
  // This call first sends the waiting "two" and then "three", so they get kNow + 1 and kNow + 2 in
  // the order they were posted.
  ASSERT_EQ(HandOver("three", kNow), "");
  EXPECT_EQ(ReadFile("wall.que").find("\tAnn\t"), std::string::npos) << ReadFile("wall.que");
  EXPECT_EQ(MsgIdsInTheBase(),
            (std::vector<std::string>{MsgId(kNow), MsgId(kNow + 1), MsgId(kNow + 2)}));
}

}  // namespace
