// The real door against callers who send what no terminal would, or never read.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "e2e/door_process.h"

namespace e2e {
namespace {

using namespace std::string_literals;

constexpr int kStepMs = 10'000;
constexpr long kPeakMemoryBoundKb = 96 * 1024;
const std::string kOldPosts =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n";

// The most memory the process has held (VmHWM), in KiB.
long PeakMemoryKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class HostileCaller : public ::testing::Test {
 protected:
  HostileCaller() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
  }
  // A caller on a telnet line (or a plain one) that has connected.
  int Connect(bool telnet) {
    const int port = FreePort();
    options.environment["SCRIVLET_COM1"] =
        "listen:" + std::to_string(port) + (telnet ? "+telnet" : "");
    door = std::make_unique<DoorProcess>(options);
    return ConnectTo(port);
  }

  // After whatever came before, the caller leaves a post without reading a byte, and the door
  // saves it and ends.
  void PostsAndLeaves(int caller, const std::string& enter = "\r") {
    Send(caller, "y" + "Still here"s + enter + "after all that" + enter + "y");
    EXPECT_EQ(door->Wait(kStepMs), 0);
    EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + "Test Caller\r\nStill here\r\nafter all that\r\n");
    close(caller);
  }

  ScratchDir dir;
  DoorOptions options;
  std::unique_ptr<DoorProcess> door;
};

TEST_F(HostileCaller, WhoNeverReadsAndRepeatsARequestDoesNotGrowTheDoor) {
  const int caller = Connect(true);
  ASSERT_GE(caller, 0);
  std::string requests;
  for (int i = 0; i < 64 * 1024; ++i)
    requests += "\xFF\xFD\x18"s;             // DO TTYPE
  for (int round = 0; round < 200; ++round)  // 37.5 MiB
    Send(caller, requests);
  const long peakKb = PeakMemoryKb(door->pid());
  EXPECT_GT(peakKb, 0);
  EXPECT_LT(peakKb, kPeakMemoryBoundKb);
  PostsAndLeaves(caller, "\r\0"s);
}

}  // namespace
}  // namespace e2e
