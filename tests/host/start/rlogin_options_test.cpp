/*
 * Feeds command lines to ParseRloginOptions and checks the settings or the error that comes back.
 * The fixture writes a valid door configuration into a scratch directory, and Parse turns the
 * words of a test into a full command line with real paths. Settings can come from defaults, a
 * settings file, a secret file and the line itself, and the tests fix which one wins. A mistake is
 * told in the result's error, which is empty on success.
 */
#include "host/start/rlogin_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/door_process.h"

namespace host {
namespace {

class RloginOptionsTest : public testing::Test {
 protected:
  RloginOptionsTest() { dir.Write("door.cfg", "RLOGIN\r\n\r\nSam\r\nBoard\r\n0\r\n"); }

  RloginOptions Parse(std::vector<std::string> words) {
    // "FILE:door.cfg" becomes the path of door.cfg in the scratch directory. The case tables are
    // built before that directory exists, so they cannot hold the path themselves.
    for (std::string& word : words)
      if (word.find("FILE:") == 0) word = (dir.path() / word.substr(5)).string();
    words.insert(words.begin(), "--rlogin");
    return ParseRloginOptions(words);
  }

  // The mode is set after the write with chmod, which the umask does not touch, so the file has
  // exactly the permissions asked for.
  void WriteSecret(const std::string& content, mode_t mode = 0600) {
    dir.Write("secret", content);
    chmod((dir.path() / "secret").c_str(), mode);
  }

  e2e::ScratchDir dir;
};

TEST_F(RloginOptionsTest, WithoutOptionsTheDefaultsHold) {
  const RloginOptions options = Parse({"FILE:door.cfg"});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(options.settings.securityLevel, 10);
  EXPECT_EQ(options.settings.minutesLeft, 60);
  EXPECT_EQ(options.settings.nodeNumber, 1);
  EXPECT_FALSE(options.settings.secret);
  EXPECT_FALSE(options.settings.swapUsers);
}

TEST_F(RloginOptionsTest, OptionsOnTheLineWinOverTheSettingsFile) {
  // Keys may be in either case, with or without blanks around them and the "=", and a "#" line is
  // skipped. Level is 40 here and 90 on the line, so 90 holds; minutes is given only here, so 15
  // stays.
  dir.Write("server.cfg", "# the server\nLevel = 40\nminutes=15\n  node = 3  \nswap-users = yes\n");
  const RloginOptions options =
      Parse({"--settings", "FILE:server.cfg", "--level", "90", "FILE:door.cfg"});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(options.settings.securityLevel, 90);
  EXPECT_EQ(options.settings.minutesLeft, 15);
  EXPECT_EQ(options.settings.nodeNumber, 3);
  EXPECT_TRUE(options.settings.swapUsers);
}

TEST_F(RloginOptionsTest, TheServersOwnSettingsArePassedOver) {
  // The keys besides level mean nothing to this parser, yet raise no error in a settings file. As
  // an option on the line, "nodes" is refused below.
  dir.Write("server.cfg",
            "level = 40\nlisten = 0.0.0.0:5513\nnodes = 8\nper-address = 2\nlog = x\n");
  const RloginOptions options = Parse({"--settings", "FILE:server.cfg", "FILE:door.cfg"});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(options.settings.securityLevel, 40);
  EXPECT_NE(Parse({"--nodes", "8", "FILE:door.cfg"}).error.find("unknown setting 'nodes'"),
            std::string::npos);
}

TEST_F(RloginOptionsTest, ASecretFileHoldsOneSecretAndThoseOfBoards) {
  // The line without brackets is the secret for all boards. "[DP]" is looked up below as "dp", so
  // the tag is kept in lower case, while the secret keeps its inner blank.
  WriteSecret("# secrets\nfor every board\n[DP] door party\n");
  const RloginOptions options = Parse({"--secret-file", "FILE:secret", "FILE:door.cfg"});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(options.settings.secret, "for every board");
  EXPECT_EQ(options.settings.secretsByTag.at("dp"), "door party");
}

struct Mistake {
  const char* name;
  std::vector<std::string> words;
  const char* file;     // written as "bad" before the words are read, when set
  const char* message;  // a part of the error
};
void PrintTo(const Mistake& c, std::ostream* os) {
  *os << c.name;
}

class RloginMistake : public RloginOptionsTest, public testing::WithParamInterface<Mistake> {};

TEST_P(RloginMistake, IsToldAndStartsNothing) {
  // The content lands in the file "secret", which a case names as FILE:secret and may pass as
  // settings file, secret file or door configuration.
  if (GetParam().file) WriteSecret(GetParam().file);
  const RloginOptions options = Parse(GetParam().words);
  EXPECT_NE(options.error.find(GetParam().message), std::string::npos) << options.error;
  // With position 0, rfind can match only at the start, so this asks for the prefix.
  EXPECT_EQ(options.error.rfind("--rlogin: ", 0), 0u) << options.error;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RloginMistake,
    testing::Values(
        Mistake{"NoConfiguration", {"--level", "5"}, nullptr, "needs the door configuration"},
        Mistake{"TwoConfigurations", {"FILE:door.cfg", "FILE:door.cfg"}, nullptr, "one config"},
        Mistake{"LevelNotANumber", {"--level", "high", "FILE:door.cfg"}, nullptr, "level:"},
        Mistake{"NoMinutes", {"--minutes", "0", "FILE:door.cfg"}, nullptr, "minutes:"},
        Mistake{"OptionWithoutValue", {"FILE:door.cfg", "--node"}, nullptr, "needs a value"},
        Mistake{"UnknownOption",
                {"--colour", "red", "FILE:door.cfg"},
                nullptr,
                "unknown setting 'colour'"},
        Mistake{"SettingsFileMissing",
                {"--settings", "FILE:none", "FILE:door.cfg"},
                nullptr,
                "cannot read the settings file"},
        Mistake{"SettingsLineWithoutValue",
                {"--settings", "FILE:secret", "FILE:door.cfg"},
                "level 20\n",
                "line 1: not a \"key = value\" line"},
        Mistake{"SecretFileEmpty",
                {"--secret-file", "FILE:secret", "FILE:door.cfg"},
                "# none\n",
                "holds no secret"},
        Mistake{"BoardWithoutSecret",
                {"--secret-file", "FILE:secret", "FILE:door.cfg"},
                "[dp]\n",
                "[dp] has no secret"},
        Mistake{"OtherBoardType", {"FILE:secret"}, "GAP\r\n", "RLOGIN on line 1"}),
    [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

TEST_F(RloginOptionsTest, ASecretFileOthersMayReadIsRefused) {
  // Read permission for the group, for others, and read and write for the group: one such bit is
  // enough to refuse the file.
  for (const mode_t mode : {0640, 0604, 0660}) {
    SCOPED_TRACE(mode);
    WriteSecret("s3cret\n", mode);
    EXPECT_NE(Parse({"--secret-file", "FILE:secret", "FILE:door.cfg"}).error.find("chmod 600"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace host
