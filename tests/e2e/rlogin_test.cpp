// The door for one caller of a door server: scrivlet --rlogin on the socket it is handed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"
#include "e2e/rlogin_client.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// Sets up a board and the pipe for the door's errors. A test changes options and files first and
// calls Start after that, since the door is given the options as they stand then.
class RloginCaller : public testing::Test {
 protected:
  RloginCaller() {
    dir.WriteBoard();
    dir.Write("door.cfg", kRloginDoorConfig);
    EXPECT_EQ(pipe2(errors_, O_CLOEXEC), 0);
    options.arguments = {"--rlogin", "door.cfg"};
    options.directory = dir.path();
    options.standardError = errors_[1];
  }
  ~RloginCaller() override {
    close(errors_[0]);
    close(errors_[1]);
    close(caller_);
  }

  // The door with its caller's socket as standard input and output, as inetd hands it over.
  std::unique_ptr<DoorProcess> Start() {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    options.standardInput = options.standardOutput = pair[1];
    auto door = std::make_unique<DoorProcess>(options);
    // The door must hold the only copy of its end, or the caller would never see the line close.
    close(pair[1]);
    // Likewise the errors end once the door is gone. options.standardError keeps the old number,
    // so Start serves one call a test.
    close(errors_[1]);
    errors_[1] = -1;
    caller_ = pair[0];
    return door;
  }

  std::string Errors() {
    // Reading empties the pipe: a second call gives only what was written since.
    Transcript errors(errors_[0]);
    errors.ReadToEnd(100);
    return errors.text();
  }

  // Everything the caller gets until the door lets it go.
  std::string AllTheCallerGets() {
    Transcript seen(caller_);
    seen.ReadToEnd(kStepMs);
    return seen.text();
  }

  void ExpectNightOwlsPostSaved(DoorProcess& door, Transcript& seen) {
    GoThroughTheBoard(seen, {caller_});
    EXPECT_EQ(door.Wait(kStepMs), 0) << Errors();
    EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
    // On an empty string [0] gives a zero byte too, so without this check a door that sent nothing
    // would pass the next one.
    ASSERT_FALSE(seen.text().empty());
    EXPECT_EQ(seen.text()[0], '\0') << "the handshake is answered first";
  }

  ScratchDir dir;
  DoorOptions options;
  int caller_ = -1;
  int errors_[2] = {-1, -1};
};

class RloginHandshake : public RloginCaller, public testing::WithParamInterface<Sending> {};

TEST_P(RloginHandshake, LogsTheCallerOnWithTheirName) {
  auto door = Start();
  Transcript seen(caller_);
  // The writes follow each other without a pause, so on this stream socket the door may still read
  // several fields at once.
  for (const std::string& write : GetParam().writes)
    Send(caller_, write);
  ExpectNightOwlsPostSaved(*door, seen);
}

INSTANTIATE_TEST_SUITE_P(Senders, RloginHandshake, testing::ValuesIn(kSendings),
                         [](const testing::TestParamInfo<Sending>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RloginCaller, KeysAfterTheHandshakeAreTheCallersFirst) {
  auto door = Start();
  Transcript seen(caller_);
  // The y is in the same write as the handshake: the door must keep what follows the last zero
  // byte as typing, before it has asked anything.
  Send(caller_, kHandshake + "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  Send(caller_, "Hello from the e2e test\rSecond line here\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(caller_, "y");
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
}

TEST_F(RloginCaller, AWindowBlockAmidThePostIsNoText) {
  auto door = Start();
  Transcript seen(caller_);
  Send(caller_, kHandshake);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  Send(caller_, "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  // Each block is 12 bytes with the printable s, s and P (0x50) among them, so one taken for
  // typing would show in the saved post.
  Send(caller_, "Hello from" + kLittleEndianWindow + " the e2e test\rSecond " + kBigEndianWindow +
                    "line here\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(caller_, "y");
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
}

// The same svcfg.cfg as in the next test, where the caller may not post; the level 30 of
// server.cfg makes the difference.
TEST_F(RloginCaller, TheServersLevelDecidesWhoMayPost) {
  dir.Write("svcfg.cfg", "20\r\n9\r\n10\r\n12\r\n11\r\n20\r\n");
  dir.Write("server.cfg", "# the door server\nlevel = 30\n");
  options.arguments = {"--rlogin", "--settings", "server.cfg", "door.cfg"};
  auto door = Start();
  Transcript seen(caller_);
  Send(caller_, kHandshake);
  ExpectNightOwlsPostSaved(*door, seen);
}

TEST_F(RloginCaller, BelowThePostingLevelTheCallerOnlyReads) {
  dir.Write("svcfg.cfg", "20\r\n9\r\n10\r\n12\r\n11\r\n20\r\n");
  auto door = Start();
  Transcript seen(caller_);
  Send(caller_, kHandshake);
  ASSERT_TRUE(seen.WaitFor("Grace Hopper", kStepMs)) << seen.text();
  Send(caller_, "y");
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(seen.text().find("Enter a Scrivlet?"), std::string::npos) << seen.text();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// toCaller starts with the zero byte that answers a handshake when one was read whole; it is empty
// when the door closes without even that.
struct Refusal {
  const char* name;
  std::string handshake;
  std::string toCaller;  // all the caller gets
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class RloginRefusal : public RloginCaller, public testing::WithParamInterface<Refusal> {};

TEST_P(RloginRefusal, EndsTheConnectionWithOneLineAndNothingElse) {
  dir.Write("secret", "s3cret\n");
  // Needed for the door to start: with mode 0644 it ends with 1, as a test below expects.
  chmod((dir.path() / "secret").c_str(), 0600);
  options.arguments = {"--rlogin", "--secret-file", "secret", "door.cfg"};
  auto door = Start();
  Send(caller_, GetParam().handshake);
  EXPECT_EQ(AllTheCallerGets(), GetParam().toCaller);
  // 0, not 1: a refused caller is no failure of the door, unlike the sysop's mistakes below.
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// The first field is compared with s3cret. NoName has the right secret but only a tag and an
// escape byte for a name; TooLongAHandshake has it too, then 2000 bytes with no zero byte to end
// the field. The s suffix keeps the zero bytes, without which a literal beginning with one would
// be empty.
INSTANTIATE_TEST_SUITE_P(
    Callers, RloginRefusal,
    testing::Values(Refusal{"WrongSecret", "\0guess\0Night Owl\0ansi\0"s, "\0Access denied.\r\n"s},
                    Refusal{"NoSecret", "\0\0Night Owl\0ansi\0"s, "\0Access denied.\r\n"s},
                    Refusal{"NoName", "\0s3cret\0[e2e]\x1b\0ansi\0"s,
                            "\0No user name was given.\r\n"s},
                    Refusal{"NoHandshake", "GET / HTTP/1.0\r\n\r\n", ""},
                    Refusal{"TooLongAHandshake", "\0s3cret\0"s + std::string(2000, 'n'), ""}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(RloginCaller, AStalledHandshakeEndsTheConnectionSilently) {
  auto door = Start();
  // No zero byte ends the name, so the door waits for more until it gives up by itself; hence the
  // longer wait below.
  Send(caller_, "\0alias\0Night"s);
  EXPECT_EQ(door->Wait(3 * kStepMs), 0) << Errors();
  EXPECT_EQ(AllTheCallerGets(), "");
  // The errors are still unread here if the wait above passed, as a message behind << is made only
  // on failure.
  EXPECT_NE(Errors().find("handshake"), std::string::npos);
}

TEST_F(RloginCaller, AnotherBoardTypeIsASysopsMistake) {
  dir.Write("door.cfg", "GAP\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
  auto door = Start();
  EXPECT_EQ(door->Wait(kStepMs), 1);
  EXPECT_NE(Errors().find("RLOGIN on line 1"), std::string::npos);
}

TEST_F(RloginCaller, ASecretFileOthersMayReadIsRefused) {
  dir.Write("secret", "s3cret\n");
  chmod((dir.path() / "secret").c_str(), 0644);
  options.arguments = {"--rlogin", "--secret-file", "secret", "door.cfg"};
  auto door = Start();
  EXPECT_EQ(door->Wait(kStepMs), 1);
  EXPECT_NE(Errors().find("chmod 600"), std::string::npos);
}

TEST_F(RloginCaller, TheCheckSaysWhatTheServerGivesEveryCaller) {
  dir.Write("svcfg.cfg", "20\r\n9\r\n10\r\n12\r\n11\r\n20\r\n");
  const std::string in = "cd '" + dir.path().string() + "' && '" SCRIVLET_BINARY "' --check ";
  const std::string plain = CommandOutput(in + "door.cfg");
  EXPECT_NE(plain.find("RLogin server: level 10, 60 minutes, node 1"), std::string::npos) << plain;
  EXPECT_NE(plain.find("mayNotPost      yes"), std::string::npos) << plain;
  const std::string given = CommandOutput(in + "--rlogin --level 30 --node 4 door.cfg");
  EXPECT_NE(given.find("RLogin server: level 30, 60 minutes, node 4"), std::string::npos) << given;
  EXPECT_NE(given.find("mayNotPost      no"), std::string::npos) << given;
  EXPECT_NE(given.find("A run would start."), std::string::npos) << given;
}

// The real client of a board on the far side, and the door started for each connection as a
// socket unit with Accept=yes starts it (the connection on standard input and output).
TEST(RloginClient, PostsThroughTheDoorStartedForItsConnection) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.Write("door.cfg", kRloginDoorConfig);
  const FreePort port;
  TmuxSession activator(
      dir.path().string(),
      "systemd-socket-activate --accept --inetd -l 127.0.0.1:" + std::to_string(port.number()) +
          " -E SCRIVLET_CONSOLE=off " SCRIVLET_BINARY " --rlogin door.cfg",
      80, 24);
  // A connection made before the port is listened on would be refused.
  ASSERT_TRUE(activator.WaitForScreen("Listening on")) << activator.Screen();
  PostWithTheRloginClient(dir.path().string(), port.number());
  // Nothing waits for the door to end here, so the post must be on file before the door lets the
  // client go.
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
}

}  // namespace
}  // namespace e2e
