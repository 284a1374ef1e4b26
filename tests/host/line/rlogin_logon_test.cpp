/*
 * Tests how JudgeRloginHandshake turns the handshake's fields and the sysop's settings into a
 * verdict, which holds either a logon or the words of a refusal. Judge fills in default settings,
 * under which no secret is asked for. The tests go from the name and its board tag through the
 * secrets to the terminal field, which yields the rate and ANSI.
 */
#include "host/line/rlogin_logon.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

RloginVerdict Judge(const RloginHandshake& handshake, const RloginSettings& settings = {}) {
  return JudgeRloginHandshake(handshake, settings);
}

TEST(RloginLogon, TheServerUserIsTheNameAndItsTagTheCallersBoard) {
  // The braces fill clientUser, serverUser and terminal in that order. No secret is set, so what
  // clientUser holds does not keep the caller out.
  const RloginVerdict verdict = Judge({"secret", "[dp]Night Owl", "ansi/38400"});
  ASSERT_TRUE(verdict.logon);
  EXPECT_EQ(verdict.logon->userName, "Night Owl");
  EXPECT_EQ(verdict.logon->userLocation, "dp");
  EXPECT_EQ(verdict.boardTag, "dp");
}

TEST(RloginLogon, TheServersSettingsGiveLevelTimeAndNode) {
  RloginSettings settings;
  settings.securityLevel = 55;
  settings.minutesLeft = 20;
  settings.nodeNumber = 7;
  const RloginVerdict verdict = Judge({"", "Night Owl", ""}, settings);
  ASSERT_TRUE(verdict.logon);
  EXPECT_EQ(verdict.logon->securityLevel, 55);
  EXPECT_EQ(verdict.logon->minutesLeft, 20);
  EXPECT_EQ(verdict.logon->nodeNumber, 7);
  EXPECT_EQ(verdict.logon->userLocation, "");
}

TEST(RloginLogon, ControlBytesAndOuterBlanksLeaveTheName) {
  // Only the control bytes themselves go. ESC, BEL and DEL are dropped, but the printable rest of
  // the escape sequence stays, which is why [2J is left in the name. It does not stand at the
  // front, so it is not read as a tag.
  const RloginVerdict verdict = Judge({"", "  Night\x1b[2J\aOwl\x7f ", ""});
  ASSERT_TRUE(verdict.logon);
  EXPECT_EQ(verdict.logon->userName, "Night[2JOwl");
}

TEST(RloginLogon, ALongNameIsCutToTheRoomOfAName) {
  const RloginVerdict verdict = Judge({"", std::string(400, 'n'), ""});
  ASSERT_TRUE(verdict.logon);
  // An overlong name is no reason to refuse: 400 bytes are cut to 255 and the caller is let in.
  EXPECT_EQ(verdict.logon->userName.size(), 255u);
}

TEST(RloginLogon, ANameThatIsNothingIsRefused) {
  // These names become empty in different ways: one starts out so, others lose their tag, and
  // others lose control bytes or blanks. The check must therefore come after all the stripping.
  for (const char* name : {"", "[dp]", " \x1b\x01 ", "[tag] "}) {
    SCOPED_TRACE(name);
    const RloginVerdict verdict = Judge({"", name, ""});
    EXPECT_FALSE(verdict.logon);
    EXPECT_EQ(verdict.refusal, "No user name was given.");
  }
}

TEST(RloginLogon, SwappedSendersPutTheNameFirst) {
  RloginSettings settings;
  settings.swapUsers = true;
  settings.secret = "pw";
  // With swapUsers the first field holds the name and the second the secret. The tag is then taken
  // off the first field too.
  const RloginVerdict verdict = Judge({"[dp]Night Owl", "pw", ""}, settings);
  ASSERT_TRUE(verdict.logon);
  EXPECT_EQ(verdict.logon->userName, "Night Owl");
}

struct SecretCase {
  const char* name;
  const char* clientUser;
  const char* serverUser;
  bool admitted;
};
void PrintTo(const SecretCase& c, std::ostream* os) {
  *os << c.name;
}

class RloginSecret : public testing::TestWithParam<SecretCase> {};

TEST_P(RloginSecret, IsCheckedOnceTheSysopSetsOne) {
  RloginSettings settings;
  // A tag with a secret of its own is held to that one alone, and the general secret serves the
  // rest: [dp]Owl needs door party, while [xx]Owl and a plain Owl need every board.
  settings.secret = "every board";
  settings.secretsByTag["dp"] = "door party";
  const RloginVerdict verdict = Judge({GetParam().clientUser, GetParam().serverUser, ""}, settings);
  EXPECT_EQ(verdict.logon.has_value(), GetParam().admitted);
  EXPECT_EQ(verdict.refusal, GetParam().admitted ? "" : "Access denied.");
}

// One wrong secret begins with the right one and another is only its beginning, so a comparison
// that stopped at the shorter length would let them in. The tag is matched in any case, as [DP]
// shows.
INSTANTIATE_TEST_SUITE_P(
    Secrets, RloginSecret,
    testing::Values(SecretCase{"BoardsOwn", "door party", "[dp]Owl", true},
                    SecretCase{"BoardsOwnInAnyCaseOfTag", "door party", "[DP]Owl", true},
                    SecretCase{"EveryBoardsForAnotherTag", "every board", "[xx]Owl", true},
                    SecretCase{"EveryBoardsWithoutTag", "every board", "Owl", true},
                    SecretCase{"EveryBoardsWhereTheBoardHasItsOwn", "every board", "[dp]Owl",
                               false},
                    SecretCase{"Wrong", "guess", "Owl", false},
                    SecretCase{"Missing", "", "Owl", false},
                    SecretCase{"LongerThanTheSecret", "every boards", "Owl", false},
                    SecretCase{"ShorterThanTheSecret", "every", "Owl", false}),
    [](const testing::TestParamInfo<SecretCase>& info) { return std::string(info.param.name); });

TEST(RloginLogon, OnlyTaggedSecretsLetNoOtherBoardIn) {
  RloginSettings settings;
  // The general secret stays unset, yet that does not leave the other boards free to enter: with a
  // tagged secret in place, a caller whose tag has none is refused.
  settings.secretsByTag["dp"] = "door party";
  EXPECT_FALSE(Judge({"", "[xx]Owl", ""}, settings).logon);
  EXPECT_FALSE(Judge({"", "Owl", ""}, settings).logon);
  EXPECT_TRUE(Judge({"door party", "[dp]Owl", ""}, settings).logon);
}

struct TerminalCase {
  const char* field;
  int32_t rate;
  bool ansi;
};
void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.field;
}

class RloginTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(RloginTerminal, GivesRateAndAnsi) {
  const RloginVerdict verdict = Judge({"", "Owl", GetParam().field});
  ASSERT_TRUE(verdict.logon);
  EXPECT_EQ(verdict.logon->rate, GetParam().rate);
  EXPECT_EQ(verdict.logon->ansi, GetParam().ansi);
}

// A rate that is missing, not a number, zero or too large falls back to 38400, and so does one
// with a second slash, as in ansi/96/00. Of the names here only dumb, ASCII and tty turn ANSI off;
// an unknown word such as lord leaves it on.
INSTANTIATE_TEST_SUITE_P(
    Fields, RloginTerminal,
    testing::Values(
        TerminalCase{"ansi/38400", 38400, true}, TerminalCase{"ANSI/30000", 30000, true},
        TerminalCase{"syncterm/115200", 115200, true}, TerminalCase{"ansi-bbs/9600", 9600, true},
        TerminalCase{"ansi", 38400, true}, TerminalCase{"", 38400, true},
        TerminalCase{"/", 38400, true}, TerminalCase{"xtrn=LORD", 38400, true},
        TerminalCase{"xtrn=LORD/", 38400, true}, TerminalCase{"lord", 38400, true},
        TerminalCase{"dumb/2400", 2400, false}, TerminalCase{"ASCII", 38400, false},
        TerminalCase{"tty/fast", 38400, false}, TerminalCase{"ansi/0", 38400, true},
        TerminalCase{"ansi/99999999999999", 38400, true}, TerminalCase{"ansi/96/00", 38400, true}),
    [](const testing::TestParamInfo<TerminalCase>& info) {
      std::string name;
      // GoogleTest wants unique names made of letters, digits and underscores. Other characters
      // become underscores and the index keeps similar fields apart: ansi/0 at index 13 gives
      // ansi_0_13.
      for (char c : std::string(info.param.field) + "_" + std::to_string(info.index))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace host
