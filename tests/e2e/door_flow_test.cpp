// The real door with a caller on each kind of line and with the sysop at a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// Each string is searched for in everything the caller received, and a failure names the one that
// leaked. The last is the terminal sequence that switches to the alternate screen, so even an
// otherwise empty sysop screen sent down the caller's line would be noticed.
void ExpectNothingOfTheSysopsScreen(const std::string& received) {
  for (const char* sysopOnly : {"[HOME] For Help", "Time Left", "Security Level", "\x1B[?1049h"})
    EXPECT_EQ(received.find(sysopOnly), std::string::npos) << sysopOnly;
}

TEST_F(RemoteCaller, OnAListenSocket) {
  const FreePort port;
  options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number());
  auto door = Start();
  const int caller = ConnectTo(port.number());
  ASSERT_GE(caller, 0);
  ExpectThePostSaved(*door, {caller});
  close(caller);
}

// The roles are turned round here: the test listens and the door dials. The listener has to exist
// before Start(), since its port goes into the door's environment and the door needs something to
// connect to.
TEST_F(RemoteCaller, ThroughATcpConnection) {
  int port = 0;
  const int listener = ListenOnLoopback(port);
  options.environment["SCRIVLET_COM1"] = "tcp:127.0.0.1:" + std::to_string(port);
  auto door = Start();
  const int caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(caller, 0);
  ExpectThePostSaved(*door, {caller});
  close(caller);
  close(listener);
}

TEST_F(RemoteCaller, OnAnInheritedSocket) {
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  ExpectThePostSaved(*door, {caller});
  close(caller);
}

TEST_F(RemoteCaller, OnAPty) {
  std::string slave;
  const int master = OpenPtyMaster(slave);
  // The door opens the pty when the port opens; until then the other side must stay open.
  const int holder = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The path of the slave side is the whole value, with no prefix such as listen: or tcp: before
  // it.
  options.environment["SCRIVLET_COM1"] = slave;
  auto door = Start();
  ExpectThePostSaved(*door, {master});
  close(holder);
  close(master);
}

TEST_F(RemoteCaller, OnStandardInputAndOutputGetsNothingOfTheSysopsScreen) {
  int toDoor = -1, fromDoor = -1;
  auto door = StartWithCallerOnPipes(toDoor, fromDoor);
  Transcript seen(fromDoor);
  GoThroughTheBoard(seen, {toDoor});
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  seen.ReadToEnd(200);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNewPost);
  ExpectNothingOfTheSysopsScreen(seen.text());
  close(toDoor);
  close(fromDoor);
}

// One pty serves as both standard input and output, and SCRIVLET_COM1 is not set here. A terminal
// on those descriptors must not be taken for the sysop's, or the status texts would go to the
// caller.
TEST_F(RemoteCaller, OnAStandardTerminalThatIsTheCallers) {
  std::string slave;
  const int master = OpenPtyMaster(slave);
  const int terminal = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  options.standardInput = terminal;
  options.standardOutput = terminal;
  auto door = Start();
  close(terminal);
  ExpectThePostSaved(*door, {master});
  ExpectNothingOfTheSysopsScreen(received);
  close(master);
}

TEST_F(RemoteCaller, SpeakingTelnet) {
  int caller = -1;
  std::optional<Transcript> seen;
  auto door = StartWithTelnetCaller(caller, seen);
  ASSERT_TRUE(door);
  ExpectThePostSaved(*door, *seen, {caller, "\r\0"s});
  close(caller);
}

TEST_F(RemoteCaller, WhoHangsUpEndsTheProgramAndLeavesThePostsAlone) {
  const FreePort port;
  options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number());
  auto door = Start();
  const int caller = ConnectTo(port.number());
  ASSERT_GE(caller, 0);
  Transcript seen(caller);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  // The hang-up comes with the keys, so it reaches the door while the door takes them: one that
  // comes while the door waits ends that wait instead.
  door->WhileStopped([caller] {
    Send(caller, "yHalf a li");
    close(caller);
  });
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// The interrupt word says which line the caller's card is on: the keys must arrive there.
TEST_F(RemoteCaller, OnANonStandardInterruptLine) {
  const FreePort port;
  options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number());
  options.arguments = {"door.cfg", "5"};
  auto door = Start();
  const int caller = ConnectTo(port.number());
  ASSERT_GE(caller, 0);
  ExpectThePostSaved(*door, {caller});
  close(caller);
}

// A caller on a listen: line with a third post on the board, so the pause asks for a key too.
class CallerKeys : public RemoteCaller {
 protected:
  static constexpr const char* kThirdPost = "Alan Turing\r\nA machine.\r\nIt thinks.\r\n";

  CallerKeys() {
    dir.Write("scriv.dat", kOldPosts + kThirdPost);
    const FreePort port;
    options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number());
    door = Start();
    caller = ConnectTo(port.number());
  }
  ~CallerKeys() override { close(caller); }

  // Through the pause to the post question, answered yes.
  void AnswerTheBoard(Transcript& seen, const std::string& enter) {
    ASSERT_TRUE(seen.WaitFor("- Press any Key -", kStepMs)) << seen.text();
    Send(caller, enter);
    ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
    Send(caller, "y");
    ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  }
  // The post's two lines, each ended by enter, and the save question answered yes.
  void PostAndSave(Transcript& seen, const std::string& enter) {
    Send(caller, "First line" + enter + "Second line" + enter);
    ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
    Send(caller, "y");
    ExpectSaved("First line", "Second line");
  }
  void ExpectSaved(const std::string& firstLine, const std::string& secondLine) {
    EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
    EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kThirdPost + "Test Caller\r\n" + firstLine +
                                         "\r\n" + secondLine + "\r\n");
  }

  std::unique_ptr<DoorProcess> door;
  int caller = -1;
};

class CallerEnter : public CallerKeys, public ::testing::WithParamInterface<std::string> {};

TEST_P(CallerEnter, EndsEachAnswerAndLineOnce) {
  ASSERT_GE(caller, 0);
  const std::string& enter = GetParam();
  Transcript seen(caller);
  AnswerTheBoard(seen, enter);
  PostAndSave(seen, enter);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CallerEnter, ::testing::Values("\r\n", "\n", "\r"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so the control characters are spelled out.
                           return info.param == "\r\n" ? "CrLf"
                                  : info.param == "\n" ? "LfAlone"
                                                       : "CrAlone";
                         });

struct KeyPress {
  const char* name;
  std::string bytes;
};

void PrintTo(const KeyPress& key, std::ostream* out) {
  *out << key.name;
}

class CallerKeyPress : public CallerKeys, public ::testing::WithParamInterface<KeyPress> {};

// One key at the pause passes the pause and nothing more: the post question waits for a key of
// its own, however many bytes the caller's terminal sent for the key.
TEST_P(CallerKeyPress, AtThePauseAnswersNoQuestion) {
  ASSERT_GE(caller, 0);
  Transcript seen(caller);
  ASSERT_NO_FATAL_FAILURE(AnswerTheBoard(seen, GetParam().bytes));
  PostAndSave(seen, "\r");
}

INSTANTIATE_TEST_SUITE_P(Keys, CallerKeyPress,
                         ::testing::Values(KeyPress{"CursorUp", "\x1B[A"},
                                           KeyPress{"F9", "\x1B[20~"}, KeyPress{"F1", "\x1BOP"},
                                           KeyPress{"AltD",
                                                    "\x1B"
                                                    "d"},
                                           KeyPress{"EscapeAlone", "\x1B"}),
                         [](const ::testing::TestParamInfo<KeyPress>& info) {
                           return info.param.name;
                         });

TEST_F(CallerKeys, CursorKeysLeaveNothingInThePost) {
  ASSERT_GE(caller, 0);
  Transcript seen(caller);
  AnswerTheBoard(seen, "\r");
  // Cursor left sits between "ab" and "cd", cursor down before the first CR, Ctrl with cursor up
  // before "ef" and Delete after it. The saved "abcd" and "ef" show that no key moved the typing
  // position, erased a letter or left a piece of its sequence behind.
  Send(caller, "ab\x1B[Dcd\x1BOB\r\x1B[1;5Aef\x1B[3~\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(caller, "y");
  ExpectSaved("abcd", "ef");
}

// A flood at the first line, then a pause, then the caller's own typing.
struct Flood {
  const char* name;
  std::string bytes;
  // Sent one second after the flood. It holds both lines of the post, or just the second when the
  // flood itself ends the first.
  std::string typedAfter;
  // What the board file must hold as the first line; the second is "Second line" in every case.
  std::string firstLine;
};

// googletest finds this overload through Flood's namespace and uses it to print the parameter, so
// the flood's bytes stay out of the messages.
void PrintTo(const Flood& flood, std::ostream* out) {
  *out << flood.name;
}

// Adds whole pieces until size is reached, so the result may run over but never ends inside an
// escape sequence that would swallow the typing after it. The 20-byte escape piece goes in 52429
// times for 1 MiB, giving 1048580 bytes, 4 too many. An empty piece would loop forever.
std::string Repeated(const std::string& piece, std::size_t size) {
  std::string text;
  while (text.size() < size)
    text += piece;
  return text;
}

// Control bytes that neither end, erase nor pause anything.
std::string InertControlBytes() {
  std::string bytes;
  // Starts at 1 because NUL has a flood of its own. Of the 31 values, backspace, LF, CR, XON, XOFF
  // and ESC are left out, which leaves 25.
  for (char byte = 1; byte < 0x20; ++byte)
    if (byte != 8 && byte != 10 && byte != 13 && byte != 0x11 && byte != 0x13 && byte != 27)
      bytes.push_back(byte);
  return bytes;
}

const std::size_t kMiB = 1 << 20;

class CallerFlood : public CallerKeys, public ::testing::WithParamInterface<Flood> {};

TEST_P(CallerFlood, LeavesThePostTypedAfterItWhole) {
  ASSERT_GE(caller, 0);
  const Flood& flood = GetParam();
  Transcript seen(caller);
  AnswerTheBoard(seen, "\r");
  std::thread reader([&] { seen.WaitFor("Do you wish to save this Scrivlet? (", 30000); });
  Send(caller, flood.bytes);
  EXPECT_TRUE(WaitUntilAllRead(caller));
  Send(caller, flood.typedAfter);
  reader.join();
  ASSERT_NE(seen.text().find("Do you wish to save this Scrivlet? ("), std::string::npos);
  Send(caller, "y");
  ExpectSaved(flood.firstLine, "Second line");
}

// The first three floods must vanish without trace. In the last, 2097152 letters x and a CR make
// one line, of which the first 79 are kept and the rest dropped, so only the second line is typed
// afterwards.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CallerFlood,
    ::testing::Values(Flood{"Nuls", std::string(kMiB, '\0'), "First line\rSecond line\r",
                            "First line"},
                      Flood{"ControlBytes", Repeated(InertControlBytes(), kMiB),
                            "First line\rSecond line\r", "First line"},
                      Flood{"EscapeSequences", Repeated("\x1B[1;2;3H\x1BOB\x1B[?25l\x1B[D", kMiB),
                            "First line\rSecond line\r", "First line"},
                      Flood{"TwoMiBLine", std::string(2 * kMiB, 'x') + "\r", "Second line\r",
                            std::string(79, 'x')}),
    [](const ::testing::TestParamInfo<Flood>& info) { return info.param.name; });

TEST_F(RemoteCaller, PortThatCannotBeOpenedIsTold) {
  options.environment["SCRIVLET_COM1"] = "/nonexistent/ttyS7";
  auto door = Start();
  // Exit code 1 sets this apart from a caller who hangs up, which ends with 0.
  EXPECT_EQ(door->Wait(kStepMs), 1);
  EXPECT_NE(Errors().find("SCRIVLET_COM1=/nonexistent/ttyS7: cannot open /nonexistent/ttyS7"),
            std::string::npos);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

TEST(SysopTerminal, LocalLogonShowsTheBoardAndServesTheSysopsKeys) {
  ScratchDir dir;
  dir.WriteBoard();
  TmuxSession terminal(dir.path().string(), LocalLogonCommand(), 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  terminal.Text("Sam Sysop");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  for (const char* shown : {" v3.0", "Ada Lovelace", "Grace Hopper", "Sam Sysop", "(LOCAL)",
                            "Scrivlet 3.0", "Time On  :   0", "Time Left : 60"})
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;

  // F6 takes five minutes off and F7 puts them back. Waiting for 55 before pressing F7 matters:
  // otherwise the 60 still on the screen from the start would satisfy the next check.
  terminal.Keys("F6");
  EXPECT_TRUE(terminal.WaitForScreen("Time Left : 55")) << terminal.Screen();
  terminal.Keys("F7");
  EXPECT_TRUE(terminal.WaitForScreen("Time Left : 60")) << terminal.Screen();
  // Home opens the key help and a second Home closes it, bringing back the line that points to it.
  terminal.Keys("Home");
  EXPECT_TRUE(terminal.WaitForScreen("[F9] Quit Door")) << terminal.Screen();
  terminal.Keys("Home");
  EXPECT_TRUE(terminal.WaitForScreen("[HOME] For Help")) << terminal.Screen();
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0);
  // The door's last screen stays readable, as DOS leaves it.
  const std::string last = terminal.Screen();
  EXPECT_NE(last.find("Grace Hopper"), std::string::npos) << last;
  EXPECT_NE(last.find("Enter a Scrivlet?"), std::string::npos) << last;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// The status line is drawn over what its rows show: a time left that loses a digit leaves none
// of its longer form behind.
TEST(SysopTerminal, TimeLeftThatLosesADigitLeavesNoneBehind) {
  BoardSetup setup;
  setup.minutesLeft = 1000;
  SysopAndCaller both(setup);
  ASSERT_GE(both.caller, 0);
  TmuxSession& terminal = *both.terminal;
  ASSERT_TRUE(both.seen->WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << both.seen->text();
  ASSERT_TRUE(terminal.WaitForScreen("Time Left :1000")) << terminal.Screen();
  terminal.Keys("F6");
  ASSERT_TRUE(terminal.WaitForScreen("Time Left :995")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find("Time Left :9950"), std::string::npos) << screen;
  Send(both.caller, "n");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

// No caller may ever come: the sysop must be able to give up the wait at the terminal.
TEST(SysopTerminal, F9EndsTheWaitForACaller) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  const FreePort port;
  TmuxSession terminal(dir.path().string(), ListenLineCommand(port.number()), 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("Waiting for a caller")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForScreen("[F9] Quit Door")) << terminal.Screen();
  terminal.Text("x");
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// Only F9 ends that wait: the sysop's other keys leave the door waiting for its caller.
TEST(SysopTerminal, OtherKeysLeaveTheWaitForACaller) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  const FreePort port;
  const std::string command =
      "SCRIVLET_COM1=listen:" + std::to_string(port.number()) + " " + SCRIVLET_BINARY + " door.cfg";
  TmuxSession terminal(dir.path().string(), command, 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("[F9] Quit Door")) << terminal.Screen();
  // Read by the waiting door before the caller comes.
  ASSERT_TRUE(terminal.KeysTheCommandReads("F6 Home F7 Home")) << terminal.Screen();
  DialAndPost(terminal, dir, port.number());
}

TEST(SysopTerminal, TooSmallShowsAMessageUntilItGrows) {
  ScratchDir dir;
  dir.WriteBoard();
  // Both sides are below the 80 by 25 used elsewhere, and the message must name the actual size.
  // The door keeps running meanwhile: after the resize the name prompt appears without a restart.
  TmuxSession terminal(dir.path().string(), LocalLogonCommand(), 60, 20);
  EXPECT_TRUE(terminal.WaitForScreen("too small")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForScreen("60x20")) << terminal.Screen();
  terminal.Resize(80, 25);
  EXPECT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  terminal.Keys("F6");  // an extended key types nothing into the name
  terminal.Text("Sam");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0);
}

// A local session by the drop file with no time left ends at its first key wait, and the sysop
// sees why.
TEST(SysopTerminal, ALocalSessionWithoutTimeLeftShowsWhyItEnds) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 0, 20, 0);
  TmuxSession terminal(dir.path().string(), std::string(SCRIVLET_BINARY) + " door.cfg", 80, 25);
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
  const std::string shown = terminal.ScreenAndHistory();
  EXPECT_NE(shown.find("Sorry, your time has expired!"), std::string::npos) << shown;
}

}  // namespace
}  // namespace e2e
