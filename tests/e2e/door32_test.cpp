// The real door run as boards on Linux run it with DOOR32.SYS: the caller on the descriptor the
// file names, or on standard input and output when nothing fitting is open there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/door_process.h"
#include "support/param_name.h"

namespace e2e {
namespace {

using namespace std::string_literals;

constexpr int kStepMs = 5000;

std::string Door32Sys(const std::string& commType, const std::string& handle) {
  return commType + "\n" + handle +
         "\n38400\nSynchronet BBS for Linux  Version 3.22a\n42\nEthan Calloway\nNight Owl\n50\n45\n"
         "1\n3\n";
}

class Door32Caller : public ::testing::Test {
 protected:
  Door32Caller() {
    dir.WriteBoard();
    dir.Write("door.cfg", "DOOR32\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
  }

  // The caller goes through the board with the given Enter key; the post lands in the file.
  void ExpectThePostSaved(DoorProcess& door, int from, int to, const std::string& enter) {
    Transcript seen(from);
    ASSERT_TRUE(seen.WaitFor(" v3.0", kStepMs)) << seen.text();
    ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
    Send(to, "y");
    ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
    Send(to, "Through the board" + enter + "Second line" + enter);
    ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
    Send(to, "y");
    EXPECT_EQ(door.Wait(kStepMs), 0);
    seen.ReadToEnd(200);
    received = seen.text();
    EXPECT_EQ(dir.Read("scriv.dat"),
              kBoardPosts + "Ethan Calloway\r\nThrough the board\r\nSecond line\r\n");
  }

  // The same with the caller on standard input and output, through a pipe each way.
  void ExpectThePostSavedOnStandardInputAndOutput() {
    int toDoor[2], fromDoor[2];
    pipe2(toDoor, O_CLOEXEC);
    pipe2(fromDoor, O_CLOEXEC);
    options.standardInput = toDoor[0];
    options.standardOutput = fromDoor[1];
    DoorProcess door(options);
    close(toDoor[0]);
    close(fromDoor[1]);
    ExpectThePostSaved(door, fromDoor[0], toDoor[1], "\r");
    close(toDoor[1]);
    close(fromDoor[0]);
  }

  ScratchDir dir;
  DoorOptions options;
  std::string received;
};

// A board's telnet socket: the door parses the session the board negotiated and starts none.
TEST_F(Door32Caller, OnTheHandedOverTcpSocket) {
  int port = 0;
  const int listener = ListenOnLoopback(port);
  const int caller = ConnectTo(port);
  const int board = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(board, 0);
  dir.Write("door32.sys", Door32Sys("2", "3"));
  options.passOn = board;
  DoorProcess door(options);
  close(board);
  // The caller's client still sends commands now and then (a no-op, a new window size), and
  // ends lines with CR NUL.
  Send(caller, "\xFF\xF1\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"s);
  ExpectThePostSaved(door, caller, caller, "\r\0"s);
  EXPECT_EQ(received.find('\xFF'), std::string::npos) << "the door negotiated telnet";
  close(caller);
  close(listener);
}

// Lines 1 and 2 as the boards write them that hand a socket over.
class HandedOverSocket : public Door32Caller,
                         public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
};

TEST_P(HandedOverSocket, CarriesTheCaller) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  dir.Write("door32.sys", Door32Sys(GetParam().first, GetParam().second));
  options.passOn = pair[1];
  DoorProcess door(options);
  close(pair[1]);
  ExpectThePostSaved(door, pair[0], pair[0], "\r");
  close(pair[0]);
}

// The drop file's comm type and handle.
std::string TypeAndHandle(
    const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
  return "Type" + ParamName(info.param.first) + "Handle" + ParamName(info.param.second);
}

INSTANTIATE_TEST_SUITE_P(Door32, HandedOverSocket,
                         ::testing::Values(std::pair{"2", "3"}, std::pair{"0", "3"}),
                         TypeAndHandle);

// The same files with nothing fitting on the descriptor: the caller is on standard input and
// output, as boards that run every door on a pty or pipes have it.
class CallerOnStandardInputAndOutput
    : public Door32Caller,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CallerOnStandardInputAndOutput, WhenTheDescriptorHoldsNoSocket) {
  dir.Write("door32.sys", Door32Sys(GetParam().first, GetParam().second));
  ExpectThePostSavedOnStandardInputAndOutput();
}

INSTANTIATE_TEST_SUITE_P(Door32, CallerOnStandardInputAndOutput,
                         ::testing::Values(std::pair{"2", "3"}, std::pair{"0", "-1"},
                                           std::pair{"2", "-1"}, std::pair{"0", "0"},
                                           std::pair{"1", "3"}),
                         TypeAndHandle);

// An explicit SCRIVLET_COM1 wins over the descriptor of the drop file.
TEST_F(Door32Caller, ExplicitLineWinsOverTheHandedOverSocket) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  dir.Write("door32.sys", Door32Sys("2", "3"));
  options.passOn = pair[1];
  options.environment["SCRIVLET_COM1"] = "stdio";
  ExpectThePostSavedOnStandardInputAndOutput();
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace e2e
