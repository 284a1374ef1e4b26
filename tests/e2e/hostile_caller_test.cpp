// The real door against callers who send what no terminal would, or never read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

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

// Under AddressSanitizer freed memory is held back on purpose (its quarantine), so the peak is
// the sanitizer's: the bound holds for the door as built for use.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsTheDoorsOwn = false;
#else
constexpr bool kPeakIsTheDoorsOwn = true;
#endif

void ExpectPeakMemoryWithinTheBound(int pid) {
  const long peakKb = PeakMemoryKb(pid);
  EXPECT_GT(peakKb, 0);
  if (kPeakIsTheDoorsOwn) {
    EXPECT_LT(peakKb, kPeakMemoryBoundKb);
  }
}

class HostileCaller : public ::testing::Test {
 protected:
  HostileCaller() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
  }
  // A caller on a telnet line (or a plain one) that has connected.
  int Connect(bool telnet) {
    const FreePort port;
    door = std::make_unique<DoorProcess>(OnListenLine(dir, port.number(), telnet));
    return ConnectTo(port.number());
  }
  // After whatever came before, the caller leaves a post without reading a byte, and the door
  // saves it and ends.
  void PostsAndLeaves(int caller, const std::string& enter = "\r") {
    Send(caller, "yStill here"s + enter + "after all that" + enter + "y");
    EXPECT_EQ(door->Wait(kStepMs), 0);
    EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + "Test Caller\r\nStill here\r\nafter all that\r\n");
    close(caller);
  }

  ScratchDir dir;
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
  ASSERT_TRUE(WaitUntilAllRead(caller));
  ExpectPeakMemoryWithinTheBound(door->pid());
  PostsAndLeaves(caller, "\r\0"s);
}

// What a caller sends during post entry: after it, the post typed once the door has read it all is
// saved.
struct Flood {
  const char* name;
  bool telnet;
  std::function<std::string()> bytes;
};

void PrintTo(const Flood& flood, std::ostream* out) {
  *out << flood.name;
}

std::string Repeated(const std::string& part, std::size_t size) {
  std::string text;
  while (text.size() < size)
    text += part;
  return text;
}

// Random bytes but a few: a CR or an LF would end the post's lines, an IAC a subnegotiation.
std::string RandomBytesWithout(const std::string& left, std::size_t size) {
  std::mt19937 random(20'260'101);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    do
      byte = static_cast<char>(random() & 0xFF);
    while (left.find(byte) != std::string::npos);
  return bytes;
}

// A telnet caller's random negotiation: WILL, WONT, DO or DONT of any option.
std::string NegotiationStorm(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < size)
    bytes += "\xFF"s + static_cast<char>(0xFB + random() % 4) + static_cast<char>(random() & 0xFF);
  return bytes;
}

// Every line of the post file ends in CR LF and holds no control byte, three lines a post.
void ExpectWholePostsWithoutControlBytes(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (file.compare(at, 2, "\r\n") == 0) {
      ++lines;
      ++at;
    } else {
      ASSERT_GE(static_cast<unsigned char>(file[at]), 0x20) << "at " << at;
    }
  }
  EXPECT_EQ(lines % 3, 0u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

class HostileFlood : public HostileCaller, public ::testing::WithParamInterface<Flood> {};

TEST_P(HostileFlood, LeavesTheDoorWholeAndThePostTypedAfterItSaved) {
  const Flood& flood = GetParam();
  const int caller = Connect(flood.telnet);
  ASSERT_GE(caller, 0);
  const std::string enter = flood.telnet ? "\r\0"s : "\r"s;
  // The caller reads what it is sent, as a terminal would.
  std::thread reader([caller] { Transcript(caller).ReadToEnd(5000); });
  Send(caller, "y");
  Send(caller, flood.bytes());
  EXPECT_TRUE(WaitUntilAllRead(caller));
  ExpectPeakMemoryWithinTheBound(door->pid());
  Send(caller, enter + "typed after the flood" + enter + "y");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  shutdown(caller, SHUT_RDWR);
  reader.join();
  close(caller);
  const std::string file = dir.Read("scriv.dat");
  ExpectWholePostsWithoutControlBytes(file);
  EXPECT_NE(file.find("\r\ntyped after the flood\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, HostileFlood,
    ::testing::Values(
        Flood{"RandomMiB", false, [] { return RandomBytesWithout("\r\n", 1 << 20); }},
        Flood{"Nuls", false, [] { return std::string(1 << 20, '\0'); }},
        Flood{"Xoffs", false, [] { return std::string(1 << 20, '\x13'); }},
        Flood{
            "EscapeSequenceBomb", false,
            [] { return Repeated("\x1B[2J\x1B[999;999H\x1B[5m\x1B]0;x\x07\x1B[?1049h", 1 << 20); }},
        Flood{"TwoMiBLine", false, [] { return std::string(2 << 20, 'w'); }},
        Flood{"EndlessSubnegotiation", true,
              [] { return "\xFF\xFA\x18"s + RandomBytesWithout("\xFF", 1 << 20) + "\xFF\xF0"s; }},
        Flood{"NegotiationStorm", true, [] { return NegotiationStorm(1 << 20); }}),
    [](const ::testing::TestParamInfo<Flood>& info) { return info.param.name; });

// A caller ever faster than the door: every read of a file is full. Its subnegotiation never
// ends (the file's hole reads as zeros, 64 GiB of them), yet the door shows its screens, waits at
// the question and answers SIGTERM there.
TEST_F(HostileCaller, WhoseSubnegotiationNeverEndsLeavesTheDoorItsWaits) {
  const auto floodPath = dir.path() / "flood";
  dir.Write("flood", "\xFF\xFA\x18"s);
  std::filesystem::resize_file(floodPath, 64ULL << 30);
  const int flood = open(floodPath.c_str(), O_RDONLY | O_CLOEXEC);
  int fromDoor[2];
  pipe2(fromDoor, O_CLOEXEC);
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.standardInput = flood;
  options.standardOutput = fromDoor[1];
  options.environment["SCRIVLET_COM1"] = "stdio+telnet";
  door = std::make_unique<DoorProcess>(options);
  close(flood);
  close(fromDoor[1]);
  Transcript seen(fromDoor[0]);
  EXPECT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  kill(door->pid(), SIGTERM);
  EXPECT_EQ(door->Wait(kStepMs), 0);
  close(fromDoor[0]);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

}  // namespace
}  // namespace e2e
