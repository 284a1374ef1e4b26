// The real door on a board that joins a wall: a caller's post handed over into the echo's JAM
// base or as a packet, --wall-sync taking the messages of other boards, a wall.cfg that is wrong,
// and a hand-over that fails (a missing directory, a flush the disk refuses) and is made good at
// the next save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"
#include "e2e/held_calls.h"
#include "support/jam_format.h"
#include "wall/echo_packet.h"
#include "wall/jam_writer.h"
#include "wall/wall_out.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kWritten = 1798800000;

class WallBoard : public RemoteCaller {
 protected:
  // A caller on a socket goes through the board and saves the post.
  void CallerPosts() {
    int caller = -1;
    auto door = StartWithCallerOnASocket(caller);
    ExpectThePostSaved(*door, {caller});
    close(caller);
  }

  std::optional<int> RunDoorWith(const std::vector<std::string>& arguments) {
    options.arguments = arguments;
    auto door = Start();
    return door->Wait(kStepMs);
  }

  // A one-liner of Board B.
  static wall::EchoMessage FromBoardB(const std::string& author, const std::string& text,
                                      uint32_t serial) {
    wall::WallConfig boardB;
    boardB.address = {21, 1, 100, 0};
    return wall::PostMessage(boardB, "Board B", {author, text, ""}, serial, kWritten);
  }
  // A message put into this board's base, as the tosser does.
  void TossedIntoTheBase(const wall::EchoMessage& message) const {
    ASSERT_EQ(wall::AppendJamMessage((dir.path() / "fsx_dat").string(), message, kWritten), "");
  }
  void ArrivesFromBoardB(const std::string& author, const std::string& text, uint32_t serial) {
    TossedIntoTheBase(FromBoardB(author, text, serial));
  }
};

TEST_F(WallBoard, APostSavedGoesIntoTheBaseAsALocalEchoMessageNotSent) {
  dir.Write("wall.cfg", "address = 21:1/999\njam = fsx_dat\nsource = Board A\n");
  CallerPosts();
  const jam_format::Base base = jam_format::ReadBase(dir.path() / "fsx_dat");
  ASSERT_EQ(base.headers.size(), 1U);
  const jam_format::Header& header = base.headers[0];
  EXPECT_EQ(header.attribute & 0x1000011U, 0x1000001U);  // LOCAL and TYPEECHO, not SENT
  EXPECT_EQ(header.subfields.find(2)->second, "Test Caller");
  EXPECT_EQ(header.subfields.find(3)->second, "IBBS1LINE");
  EXPECT_TRUE(header.subfields.find(4)->second.starts_with("21:1/999 "));
  EXPECT_EQ(header.text,
            "Author: Test Caller\rSource: Board A\rOneliner: Hello from the e2e test\r"
            "Oneliner: Second line here\r");
  EXPECT_EQ(base.index[0].toCrc, jam_format::Crc("IBBS1LINE"));
}

// Whether the outbound's file system has unnamed files: without, the packet is written under a
// temporary name first.
class WallPacketBoard : public WallBoard, public ::testing::WithParamInterface<bool> {};

TEST_P(WallPacketBoard, APostSavedGoesAsOnePacketIntoTheOutbound) {
  std::optional<HeldCalls> held;
  if (!GetParam()) {
    held.emplace(std::vector{RefusedUnnamedFiles()});
    options.lastStep = held->DoorStep();
  }
  fs::create_directory(dir.path() / "toss");
  dir.Write("wall.cfg",
            "address = 21:1/999\noutbound = toss\nuplink = 21:1/100\nsource = Board A\n");
  CallerPosts();
  std::vector<fs::path> packets;
  for (const auto& entry : fs::directory_iterator(dir.path() / "toss"))
    packets.push_back(entry.path());
  ASSERT_EQ(packets.size(), 1U);
  EXPECT_EQ(packets[0].extension(), ".pkt");
  int messages = 0;
  const wall::PacketReading reading = wall::ReadPacket(
      jam_format::FileBytes(packets[0]), "FSX_DAT", [&](const wall::EchoMessage& message) {
        ++messages;
        EXPECT_EQ(message.from, "Test Caller");
        EXPECT_NE(message.body.find(" * Origin: Board A (21:1/999)\r"), std::string::npos);
      });
  EXPECT_EQ(reading.problem, "");
  EXPECT_EQ(messages, 1);
}

INSTANTIATE_TEST_SUITE_P(Wall, WallPacketBoard, ::testing::Bool(), [](const auto& info) {
  return info.param ? "UnnamedFiles" : "NoUnnamedFiles";
});

TEST_F(WallBoard, TheEventsSyncTakesOtherBoardsMessagesAndTheNextCallerSeesThem) {
  dir.Write("wall.cfg", "address = 21:1/999\njam = fsx_dat\n");
  ArrivesFromBoardB("Night Owl", "Up late again", 1);
  EXPECT_EQ(RunDoorWith({"--wall-sync", "door.cfg"}), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + "Night Owl (Board B)\r\nUp late again\r\n\r\n");
  EXPECT_EQ(RunDoorWith({"--wall-sync", "door.cfg"}), 0);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + "Night Owl (Board B)\r\nUp late again\r\n\r\n");

  ArrivesFromBoardB("Early Bird", "Coffee first", 2);
  options.arguments = {"door.cfg"};
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  Transcript seen(caller);
  EXPECT_TRUE(seen.WaitFor("Night Owl (Board B)", kStepMs)) << seen.text();
  Send(caller, " ");  // the pause after every third post
  EXPECT_TRUE(seen.WaitFor("Early Bird (Board B)", kStepMs)) << seen.text();
  EXPECT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  Send(caller, "n");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  close(caller);
}

TEST_F(WallBoard, TheEventsSyncRewritesTheBoardsPageWhenItAddedPosts) {
  dir.Write("wall.cfg", "address = 21:1/999\njam = fsx_dat\n");
  options.environment["SCRIVLET_HTML"] = (dir.path() / "board.html").string();
  ArrivesFromBoardB("Night Owl", "Up late again", 1);
  EXPECT_EQ(RunDoorWith({"--wall-sync", "door.cfg"}), 0) << Errors();
  const std::string page = dir.Read("board.html");
  EXPECT_NE(page.find("Night Owl (Board B)"), std::string::npos) << page;
  EXPECT_NE(page.find("Up late again"), std::string::npos) << page;
}

TEST_F(WallBoard, ADamagedBaseIsToldAndTheCallersSessionGoesOnWithTheBaseLeftAlone) {
  dir.Write("wall.cfg", "address = 21:1/999\njam = fsx_dat\n");
  const std::string damaged(2048, '\x80');
  dir.Write("fsx_dat.jhr", damaged);
  dir.Write("fsx_dat.jdt", "");
  dir.Write("fsx_dat.jdx", "");
  CallerPosts();
  const std::string errors = Errors();
  EXPECT_NE(errors.find("Wall: fsx_dat.jhr is not a JAM base header"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Wall: a post is queued, not handed over"), std::string::npos) << errors;
  EXPECT_EQ(dir.Read("fsx_dat.jhr"), damaged);
}

TEST_F(WallBoard, AWrongWallConfigEndsTheRunWithItsMessageAndCheckTellsIt) {
  dir.Write("wall.cfg", "adress = 21:1/999\n");
  EXPECT_EQ(RunDoorWith({"door.cfg"}), 1);
  const std::string errors = Errors();
  EXPECT_NE(errors.find("wall.cfg line 1: unknown key \"adress\""), std::string::npos) << errors;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);

  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  options.standardOutput = output[1];
  EXPECT_EQ(RunDoorWith({"--check", "door.cfg"}), 1);
  close(output[1]);
  Transcript told(output[0]);
  told.ReadToEnd(kStepMs);
  close(output[0]);
  EXPECT_NE(told.text().find("Error: wall.cfg line 1: unknown key \"adress\""), std::string::npos)
      << told.text();
  EXPECT_NE(told.text().find("A run would end at once, with exit code 1."), std::string::npos)
      << told.text();
}

TEST_F(WallBoard, AFailedHandOverKeepsThePostAndIsMadeGoodAtTheNextSave) {
  dir.Write("wall.cfg", "address = 21:1/999\njam = msgs/fsx_dat\n");
  CallerPosts();  // msgs/ is not there yet: the post is saved, the message queued
  const std::string errors = Errors();
  EXPECT_NE(errors.find("Wall: a post is queued, not handed over: msgs/fsx_dat.jhr"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("post saved, wall: a post is queued"), std::string::npos) << errors;

  fs::create_directory(dir.path() / "msgs");
  dir.Write("scriv.dat", kOldPosts);
  CallerPosts();
  const jam_format::Base base = jam_format::ReadBase(dir.path() / "msgs" / "fsx_dat");
  ASSERT_EQ(base.headers.size(), 2U);
  EXPECT_NE(base.headers[0].subfields.find(4)->second, base.headers[1].subfields.find(4)->second);
}

constexpr const char* kJamWay = "address = 21:1/999\njam = fsx_dat\n";
constexpr const char* kPacketWay = "address = 21:1/999\noutbound = toss\nuplink = 21:1/100\n";

// A hand-over that fails part of the way: a flush the disk refuses (EIO) of one of its files once
// all of it is written, or a write past what the disk has room for.
struct FailedHandOverCase {
  const char* name;
  const char* wallConfig;
  const char* failingFlushOf;        // the end of the path whose flush fails; none when empty
  bool fullDisk;                     // the base's header file has no room for one more message
  const char* told;                  // what the sysop is told failed
  bool unnamedFilesRefused = false;  // the file system has no unnamed files
};
void PrintTo(const FailedHandOverCase& c, std::ostream* os) {
  *os << c.name;
}

class WallHandOverFails : public WallBoard,
                          public ::testing::WithParamInterface<FailedHandOverCase> {
 protected:
  // A message of the echo that is no one-liner: the base has a tail to keep, the board takes none.
  void AnotherEchoMessageIsInTheBase() const {
    wall::EchoMessage message = FromBoardB("Night Owl", "Up late again", 1);
    message.subject = "Hello, echo";
    TossedIntoTheBase(message);
  }

  // Every file the hand-over may write: the base's and the outbound's, with their bytes.
  std::map<fs::path, std::string> EchoFiles() const {
    std::map<fs::path, std::string> files;
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
      files[std::string("fsx_dat") + ext] = dir.Read(std::string("fsx_dat") + ext);
    for (const auto& entry : fs::directory_iterator(dir.path() / "toss"))
      files[entry.path()] = jam_format::FileBytes(entry.path());
    return files;
  }

  // The MSGIDs of this board's messages in the base and in the outbound's packets.
  std::vector<std::string> MessagesOut() const {
    std::vector<std::string> msgids;
    for (const jam_format::Header& header : jam_format::ReadBase(dir.path() / "fsx_dat").headers)
      if (header.subfields.find(4)->second.starts_with("21:1/999 "))
        msgids.push_back(header.subfields.find(4)->second);
    for (const auto& entry : fs::directory_iterator(dir.path() / "toss"))
      wall::ReadPacket(jam_format::FileBytes(entry.path()), "FSX_DAT",
                       [&](const wall::EchoMessage& message) { msgids.push_back(message.msgid); });
    return msgids;
  }
};

TEST_P(WallHandOverFails, ThePostIsQueuedTheEchoLeftAsItWasAndTheNextSaveHandsBothOver) {
  fs::create_directory(dir.path() / "toss");
  dir.Write("wall.cfg", GetParam().wallConfig);
  AnotherEchoMessageIsInTheBase();
  const std::map<fs::path, std::string> before = EchoFiles();
  std::vector<CallRule> rules;
  if (*GetParam().failingFlushOf != '\0') rules.push_back(FailedFlushes(GetParam().failingFlushOf));
  if (GetParam().unnamedFilesRefused) rules.push_back(RefusedUnnamedFiles());
  std::optional<HeldCalls> held;
  if (!rules.empty()) {
    held.emplace(rules);
    options.lastStep = held->DoorStep();
  }
  // The post file, with the new post, and the other files fit; the base's headers do not.
  if (GetParam().fullDisk) options.fileSizeLimit = fs::file_size(dir.path() / "fsx_dat.jhr") + 10;
  CallerPosts();
  const std::string errors = Errors();
  EXPECT_NE(errors.find(std::string("Wall: a post is queued, not handed over: ")),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(GetParam().told), std::string::npos) << errors;
  EXPECT_EQ(EchoFiles(), before);

  options.lastStep = nullptr;
  options.fileSizeLimit.reset();
  dir.Write("scriv.dat", kOldPosts);
  CallerPosts();
  const std::vector<std::string> out = MessagesOut();
  ASSERT_EQ(out.size(), 2U);
  EXPECT_NE(out[0], out[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Wall, WallHandOverFails,
    ::testing::Values(FailedHandOverCase{"BaseTextFlush", kJamWay, "fsx_dat.jdt", false,
                                         "fsx_dat.jdt: Input/output error"},
                      FailedHandOverCase{"BaseHeadersFlush", kJamWay, "fsx_dat.jhr", false,
                                         "fsx_dat.jhr: Input/output error"},
                      FailedHandOverCase{"BaseIndexFlush", kJamWay, "fsx_dat.jdx", false,
                                         "fsx_dat.jdx: Input/output error"},
                      FailedHandOverCase{"BaseHeadersFull", kJamWay, "", true,
                                         "fsx_dat.jhr: File too large"},
                      // An unnamed file's path, as /proc tells it.
                      FailedHandOverCase{"PacketFlush", kPacketWay, " (deleted)", false,
                                         ".pkt: Input/output error"},
                      FailedHandOverCase{"NamedPacketFlush", kPacketWay, ".pkt.tmp", false,
                                         ".pkt.tmp: Input/output error", true},
                      FailedHandOverCase{"OutboundDirectoryFlush", kPacketWay, "toss", false,
                                         "toss: Input/output error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
