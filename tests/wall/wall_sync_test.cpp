// New one-liners of other boards taken into the post file, from a JAM base or from packets:
// each once, across restarts, a base packed or replaced, and messages of the door's own.
#include "wall/wall_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/board_test.h"
#include "wall/echo_packet.h"
#include "wall/jam_writer.h"
#include "wall/wall_out.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1798800000;
const wall::FtnAddress kOwnAddress{21, 1, 999, 0};
const wall::FtnAddress kOtherAddress{21, 1, 100, 0};

class WallSyncTest : public BoardTest {
 protected:
  WallSyncTest() {
    config.joinsWall = true;
    config.address = kOwnAddress;
    config.jam = "fsx_dat";
    settings.maxPosts = 10;
  }

  // A one-liner of another board written into the base, as its tosser would.
  void Arrives(const std::string& author, const std::string& text, uint32_t serial,
               const wall::FtnAddress& from = kOtherAddress) {
    wall::WallConfig other = config;
    other.address = from;
    ASSERT_EQ(wall::AppendJamMessage(
                  config.jam, wall::PostMessage(other, "Board B", {author, text, ""}, serial, kNow),
                  kNow),
              "");
  }

  wall::SyncResult Sync() {
    wall::SyncResult result;
    EXPECT_EQ(Run([&] { result = wall::SyncWall(config); }), std::nullopt);
    return result;
  }

  wall::WallConfig config;
};

TEST_F(WallSyncTest, NewOnelinersJoinThePostFileAfterItsPostsInTheirOrder) {
  WriteFile("scriv.dat", PostLines("Ann Caller", "mine", ""));
  Arrives("Night Owl", "first", 1);
  Arrives("Early Bird", "second", 2);
  EXPECT_EQ(Sync().added, 2);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "mine", "") +
                                       PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", ""));
}

TEST_F(WallSyncTest, ASecondSyncTakesOnlyWhatCameSince) {
  Arrives("Night Owl", "first", 1);
  Sync();
  EXPECT_EQ(Sync().added, 0);
  Arrives("Early Bird", "second", 2);
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", ""));
}

TEST_F(WallSyncTest, TheDoorsOwnMessagesAndRepeatsAreNotTaken) {
  Arrives("Ann Caller", "my own", 1, kOwnAddress);
  Arrives("Night Owl", "once", 2);
  Arrives("Night Owl", "once", 2);  // the same MSGID again
  Arrives("Night Owl", "once", 3);  // the same author, source and text
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "once", ""));
}

TEST_F(WallSyncTest, ABasePackedOrMadeAnewTakesNothingTwiceAndSkipsNothing) {
  Arrives("Night Owl", "first", 1);
  Arrives("Early Bird", "second", 2);
  Sync();
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    fs::remove(config.jam + ext);
  Arrives("Early Bird", "second", 2);  // what the pack kept, renumbered from 1
  Arrives("Late One", "third", 4);
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", "") +
                                       PostLines("Late One (Board B)", "third", ""));
}

TEST_F(WallSyncTest, ThePostFileKeepsItsNewestPosts) {
  settings.maxPosts = 3;
  WriteFile("scriv.dat", Posts(1, 3));
  for (uint32_t n = 1; n <= 5; ++n)
    Arrives("Owl " + std::to_string(n), "text", n);
  Sync();
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Owl 3 (Board B)", "text", "") +
                                       PostLines("Owl 4 (Board B)", "text", "") +
                                       PostLines("Owl 5 (Board B)", "text", ""));
}

TEST_F(WallSyncTest, NoBaseYetIsNoProblemAndNoPostFileIsMade) {
  const wall::SyncResult result = Sync();
  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_FALSE(fs::exists(workDir / "scriv.dat"));
}

TEST_F(WallSyncTest, PacketsInTheInboundAreTakenAndRemoved) {
  config.jam.clear();
  config.inbound = "in";
  fs::create_directory(workDir / "in");
  wall::WallConfig other = config;
  other.address = kOtherAddress;
  const wall::PacketRoute route{kOtherAddress, kOwnAddress, "", "FSX_DAT"};
  std::ofstream(workDir / "in" / "0001.pkt", std::ios::binary) << wall::MakePacket(
      route, wall::PostMessage(other, "Board B", {"Night Owl", "hi", ""}, 1, kNow), "Board B",
      kNow);
  std::ofstream(workDir / "in" / "0002.pkt", std::ios::binary) << "not a packet";
  const wall::SyncResult result = Sync();
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "hi", ""));
  EXPECT_FALSE(fs::exists(workDir / "in" / "0001.pkt"));
  EXPECT_TRUE(fs::exists(workDir / "in" / "0002.bad"));
  ASSERT_EQ(result.problems.size(), 1U);
  EXPECT_NE(result.problems[0].find("not a type-2 packet"), std::string::npos);
}

}  // namespace
