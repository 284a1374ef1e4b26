#pragma once
// What the end-to-end tests share: the board's posts, a caller going through it, a pty, and the
// command that starts a local logon.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "e2e/door_process.h"

namespace e2e {

inline constexpr int kStepMs = 5000;
inline const std::string kOldPosts =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n";
inline const std::string kNewPost =
    "Test Caller\r\nHello from the e2e test\r\nSecond line here\r\n";

// A caller's side of the door: what it reads and where it writes.
struct CallerEnd {
  int fd;
  std::string enter = "\r";  // what the caller's Enter key sends
};

// Title, board, a post and the save question, as a caller goes through them.
void GoThroughTheBoard(Transcript& seen, const CallerEnd& caller);

class TmuxSession;

// A caller dials the door listening on port in terminal and posts; the door ends with 0 and the
// post is saved.
void DialAndPost(TmuxSession& terminal, const ScratchDir& dir, int port);

// A pty's master end, with the path of its other end.
int OpenPtyMaster(std::string& slavePath);

std::string LocalLogonCommand();

// A door with a caller on COM1 of its drop file, its standard error kept for the test.
class RemoteCaller : public ::testing::Test {
 protected:
  RemoteCaller() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
    pipe2(errors_, O_CLOEXEC);
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.standardError = errors_[1];
  }
  ~RemoteCaller() override {
    close(errors_[0]);
    close(errors_[1]);
  }
  std::unique_ptr<DoorProcess> Start() {
    auto door = std::make_unique<DoorProcess>(options);
    close(errors_[1]);
    errors_[1] = -1;
    return door;
  }
  // Starts the door with its caller on a socket it inherits as descriptor 3, named by line (""
  // leaves it to the drop file); caller is the far end.
  std::unique_ptr<DoorProcess> StartWithCallerOnASocket(int& caller,
                                                        const std::string& line = "fd:3") {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    options.passOn = pair[1];
    if (!line.empty()) options.environment["SCRIVLET_COM1"] = line;
    auto door = Start();
    close(pair[1]);
    caller = pair[0];
    return door;
  }
  // Starts the door speaking telnet on a listen: line and dials it: once the door has offered its
  // options, the caller's client answers, asks for options of its own and sends a window size,
  // until the door refuses the window size (it has read all the client sent). caller is the
  // caller's end, seen what it gets; nullptr when the door did not get so far.
  std::unique_ptr<DoorProcess> StartWithTelnetCaller(int& caller, std::optional<Transcript>& seen) {
    using namespace std::string_literals;
    const FreePort port;
    options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number()) + "+telnet";
    auto door = Start();
    caller = ConnectTo(port.number());
    if (caller < 0) return nullptr;
    seen.emplace(caller, true);
    if (!seen->WaitForCommand("\xFF\xFB\x01"s, kStepMs)) return nullptr;  // WILL ECHO
    Send(caller, "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"s);
    if (!seen->WaitForCommand("\xFF\xFE\x1F"s, kStepMs)) return nullptr;  // DONT NAWS
    return door;
  }
  // Starts the door with its caller on standard input and output, through a pipe each way;
  // toDoor and fromDoor are the caller's ends.
  std::unique_ptr<DoorProcess> StartWithCallerOnPipes(int& toDoor, int& fromDoor) {
    int in[2], out[2];
    pipe2(in, O_CLOEXEC);
    pipe2(out, O_CLOEXEC);
    options.standardInput = in[0];
    options.standardOutput = out[1];
    auto door = Start();
    close(in[0]);
    close(out[1]);
    toDoor = in[1];
    fromDoor = out[0];
    return door;
  }
  // The caller goes through the board; the door ends and the post file holds the new post.
  void ExpectThePostSaved(DoorProcess& door, const CallerEnd& caller) {
    Transcript seen(caller.fd);
    ExpectThePostSaved(door, seen, caller);
  }
  void ExpectThePostSaved(DoorProcess& door, Transcript& seen, const CallerEnd& caller) {
    GoThroughTheBoard(seen, caller);
    EXPECT_EQ(door.Wait(kStepMs), 0) << Errors();
    EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNewPost);
    seen.ReadToEnd(200);
    received = seen.text();
  }
  std::string Errors() {
    Transcript errors(errors_[0]);
    errors.ReadToEnd(100);
    return errors.text();
  }

  ScratchDir dir;
  DoorOptions options;
  std::string received;  // what the caller got
  int errors_[2] = {-1, -1};
};

}  // namespace e2e
