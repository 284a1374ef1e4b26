// The real door with a caller whose terminal is UTF-8 or CP437, by SCRIVLET_CHARSET or by the
// door's own question; the caller's screen is drawn by an emulator of its own. A setting of the
// caller's terminal that the door does not understand ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/caller_terminal.h"
#include "e2e/door_process.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;
// Written as UTF-8 because Screen() returns every row in UTF-8, whichever charset the terminal is
// set to.
const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";  // CP437 0xC4
const std::string kBlocks = "\u2580\u2580\u2580\u2580\u2580\u2580";            // CP437 0xDF

struct CharsetCase {
  const char* name;
  // Goes to the door unchanged as SCRIVLET_CHARSET; with "auto" the outcome depends on what the
  // terminal answers.
  const char* setting;
  // Only Cp437Caller passes this on to its terminal. Utf8Caller leaves the terminal's own default,
  // which is to answer.
  bool answers = true;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const CharsetCase& c, std::ostream* os) {
  *os << c.name;
}

class CallerCharset : public ::testing::TestWithParam<CharsetCase> {
 protected:
  // Only prepares the socket and the options. Each test starts the door itself and then gives up
  // its own copy of pair_[1].
  CallerCharset() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_);
    options = OnPassedSocket(dir, pair_[1]);
    options.environment["SCRIVLET_CHARSET"] = GetParam().setting;
  }
  ~CallerCharset() override {
    // After a test has closed pair_[1] it holds -1, so the second close fails harmlessly instead
    // of closing a descriptor that has since been given the same number.
    close(pair_[0]);
    close(pair_[1]);
  }

  // Through the board to a saved post of the two lines, typed as the terminal sends them.
  void PostAndSave(CallerAtTerminal& caller, const std::string& first, const std::string& second,
                   const std::string& echoed) {
    // A failed ASSERT leaves only this helper, so the test goes on to its wait for the door. Each
    // step waits for its prompt before keys are sent.
    ASSERT_TRUE(caller.WaitForScreen("Enter a Scrivlet? (Y/")) << caller.Screen();
    Send(pair_[0], "y");
    ASSERT_TRUE(caller.WaitForScreen("Begin your 2 line Scrivlet")) << caller.Screen();
    Send(pair_[0], first + "\r" + second + "\r");
    ASSERT_TRUE(caller.WaitForScreen("Do you wish to save this Scrivlet? (")) << caller.Screen();
    // Looked at before the "y" goes out, while the typed lines are known to share the screen with
    // the save question.
    EXPECT_NE(caller.Screen().find(echoed), std::string::npos) << caller.Screen();
    Send(pair_[0], "y");
  }

  ScratchDir dir;
  DoorOptions options;
  int pair_[2] = {-1, -1};
};

class Utf8Caller : public CallerCharset {};

TEST_P(Utf8Caller, SeesUnicodeAndTypesAccentsThatAreStoredInCp437) {
  DoorProcess door(options);
  // Once the door has the only copy of this end, its exit shows on pair_[0] as a closed
  // connection.
  close(pair_[1]);
  pair_[1] = -1;
  CallerAtTerminal caller(pair_[0], {CallerScreen::Charset::kUtf8});
  ASSERT_TRUE(caller.WaitForScreen(kRule)) << caller.Screen();
  EXPECT_TRUE(caller.WaitForScreen(kBlocks)) << caller.Screen();
  PostAndSave(caller, "Caf\u00E9 cr\u00E8me", "Gr\u00FC\u00DFe \u00A3", "Caf\u00E9 cr\u00E8me");
  EXPECT_EQ(door.Wait(kStepMs), 0);
  // The accents were typed as two UTF-8 bytes each and are stored as one: C3 A9 becomes 82, and
  // the pound sign C2 A3 becomes 9C. The literal is split after \xE1 because the "e" that follows
  // is a hex digit and would be read as part of the escape.
  EXPECT_EQ(dir.Read("scriv.dat"), kBoardPosts +
                                       "Test Caller\r\nCaf\x82 cr\x8Ame\r\nGr\x81\xE1"
                                       "e \x9C\r\n");
}

INSTANTIATE_TEST_SUITE_P(Charset, Utf8Caller,
                         ::testing::Values(CharsetCase{"BySetting", "utf8"},
                                           CharsetCase{"ByItsAnswer", "auto"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Cp437Caller : public CallerCharset {};

TEST_P(Cp437Caller, GetsTheBytesAsTheyAre) {
  DoorProcess door(options);
  close(pair_[1]);
  pair_[1] = -1;
  CallerAtTerminal caller(pair_[0], {CallerScreen::Charset::kCp437, GetParam().answers});
  ASSERT_TRUE(caller.WaitForScreen("Enter a Scrivlet? (Y/")) << caller.Screen();
  // The raw bytes are searched, not the screen, since the emulator's decoding would hide how the
  // door sent them. E2 94 80, the UTF-8 form of the rule character, must not occur among them.
  EXPECT_NE(caller.received().find(std::string(80, '\xC4')), std::string::npos);
  EXPECT_NE(caller.received().find("\xDF\xDF\xDF\xDF\xDF\xDF"), std::string::npos);
  EXPECT_EQ(caller.received().find("\xE2\x94\x80"), std::string::npos);
  // Only "Caf" is looked for: the typed byte 82 is drawn as an accented letter and comes back from
  // Screen() as C3 A9.
  PostAndSave(caller, "Caf\x82", "cr\x8Ame", "Caf");
  EXPECT_EQ(door.Wait(kStepMs), 0);
  EXPECT_EQ(dir.Read("scriv.dat"), kBoardPosts + "Test Caller\r\nCaf\x82\r\ncr\x8Ame\r\n");
}

// WithoutAnAnswer withholds the terminal's reply, so the door has to settle on CP437 by itself,
// and soon enough for the first wait in the test.
INSTANTIATE_TEST_SUITE_P(Charset, Cp437Caller,
                         ::testing::Values(CharsetCase{"ByDefault", "cp437"},
                                           CharsetCase{"ByItsAnswer", "auto"},
                                           CharsetCase{"WithoutAnAnswer", "auto", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadSetting {
  const char* name;
  const char* variable;
  const char* value;
  // Searched for anywhere in standard error, so other text may stand around it.
  const char* told;
};

void PrintTo(const BadSetting& setting, std::ostream* out) {
  *out << setting.name;
}

// What the sysop says of the caller's terminal.
class TerminalSettingNotUnderstood : public ::testing::TestWithParam<BadSetting> {};

TEST_P(TerminalSettingNotUnderstood, IsToldAndEndsTheDoor) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  int errors[2];
  pipe2(errors, O_CLOEXEC);
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.standardError = errors[1];
  options.environment = {{GetParam().variable, GetParam().value}};
  DoorProcess door(options);
  // The read below ends only when no write end is left open, so this copy must go once the door
  // has its own.
  close(errors[1]);
  // Waiting before reading works because a short message fits in the pipe; output larger than the
  // pipe's buffer would block the door until the wait ran out.
  EXPECT_EQ(door.Wait(kStepMs), 1);
  Transcript told(errors[0]);
  told.ReadToEnd(200);
  EXPECT_NE(told.text().find(GetParam().told), std::string::npos) << told.text();
  close(errors[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Setting, TerminalSettingNotUnderstood,
    ::testing::Values(BadSetting{"Charset", "SCRIVLET_CHARSET", "latin1",
                                 "SCRIVLET_CHARSET=\"latin1\" is not understood"},
                      BadSetting{"Terminal", "SCRIVLET_TERMINAL", "vt100",
                                 "SCRIVLET_TERMINAL=\"vt100\" is not understood; give ansi-bbs "
                                 "or xterm"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
