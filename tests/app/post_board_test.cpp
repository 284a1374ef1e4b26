/*
 * Plays a caller through the whole board run, and checks the settings loader on its own. A test
 * writes its files and sets the caller's level, then queues all keys at once, so the typed text
 * has to follow the order in which the program reads: a pause key if the board is shown, the
 * answer, two lines, the save answer. A run that returns gives nullopt, and one that ends the
 * program gives its exit code. The checks then read the caller's bytes, scriv.dat and the global
 * settings.
 */
#include "app/post_board.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/board_test.h"
#include "pc/machine.h"

namespace {

const std::string kQuestion = " Enter a Scrivlet? (Y/N) ";
const std::string kPause = std::string(29, ' ') + "- Press any Key -";

class PostBoardTest : public BoardTest {
 protected:
  // The port is opened before the keys are sent, and the run starts only when they are all
  // waiting. Files and session fields must be set before this call.
  std::optional<int> RunAsCaller(const std::string& typed) {
    ConnectCaller();
    peer().Send(typed);
    return Run([] { RunPostBoard(); });
  }
};

TEST_F(PostBoardTest, FirstRunWithoutFilesLetsEveryCallerPost) {
  session.securityLevel = 0;
  // No post file means no board and no pause, so the first y already answers the question; the
  // last one saves the post.
  ASSERT_EQ(RunAsCaller("y"
                        "Hi there\r"
                        "second\r"
                        "y"),
            std::nullopt);
  EXPECT_EQ(session.programName, "Scrivlet 3.0");
  EXPECT_EQ(settings.maxPosts, 2);
  EXPECT_EQ(settings.ruleColor, 9);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "Hi there", "second"));
  const std::string shown = WithoutAnsi(peer().TakeReceived());
  const std::size_t version = shown.find(" v3.0\r\n");
  const std::size_t question = shown.find(kQuestion + "Y\r\n");
  const std::size_t entry = shown.find(" Begin your 2 line Scrivlet");
  EXPECT_LT(version, question);
  EXPECT_LT(question, entry);
  EXPECT_EQ(shown.find("From: "), std::string::npos);  // no board without a post file
}

TEST_F(PostBoardTest, ACallerBelowTheMinimumSeesTheBoardAndIsNotAsked) {
  WriteFile("svcfg.cfg", "10\r\n9\r\n10\r\n12\r\n11\r\n2\r\n");
  WriteFile("scriv.dat", Posts(1, 1));
  // One below the minimum of 10, the first number in the file.
  session.securityLevel = 9;
  ASSERT_EQ(RunAsCaller(" y"), std::nullopt);
  const std::string shown = WithoutAnsi(peer().TakeReceived());
  EXPECT_NE(shown.find("From: Poster 1"), std::string::npos);
  // A missing pause would give npos, the largest value, and the order check below would then pass;
  // so the test stops here instead.
  ASSERT_NE(shown.find(kPause), std::string::npos);
  EXPECT_LT(shown.find(std::string(80, '\xCD')), shown.find(kPause));
  EXPECT_EQ(shown.find(kQuestion), std::string::npos);
  // The pause took the blank; the "y" is left unread.
  EXPECT_EQ(ComReadChar(), 'y');
  EXPECT_EQ(ReadFile("scriv.dat"), Posts(1, 1));
  EXPECT_FALSE(settings.wantsPost);
}

TEST_F(PostBoardTest, ACallerAtTheMinimumIsAsked) {
  WriteFile("svcfg.cfg", "10\r\n9\r\n10\r\n12\r\n11\r\n2\r\n");
  // Equal to the minimum is enough. Without scriv.dat there is no pause, so the n goes to the
  // question.
  session.securityLevel = 10;
  ASSERT_EQ(RunAsCaller("n"), std::nullopt);
  const std::string shown = WithoutAnsi(peer().TakeReceived());
  EXPECT_NE(shown.find(kQuestion + "N\r\n"), std::string::npos);
  EXPECT_EQ(shown.find(kPause), std::string::npos);
}

struct AnswerCase {
  const char* name;
  std::string key;
  std::string echo;
  bool post;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
  *out << answer.name;
}

class PostQuestionTest : public PostBoardTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PostQuestionTest, OnlyYLeadsToThePost) {
  const AnswerCase& answer = GetParam();
  ASSERT_EQ(RunAsCaller(answer.key + "line\rline\ry"), std::nullopt);
  EXPECT_EQ(settings.wantsPost, answer.post);
  const std::string received = peer().TakeReceived();
  // Checked on the raw bytes: an echoed ESC would stand right before the ESC of the next colour
  // sequence, and WithoutAnsi would swallow both.
  EXPECT_EQ(received.find("\x1B\x1B"), std::string::npos) << "an ESC echoed";
  const std::string shown = WithoutAnsi(received);
  EXPECT_NE(shown.find(kQuestion + answer.echo + "\r\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(" Begin your 2 line Scrivlet") != std::string::npos, answer.post);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PostQuestionTest,
    ::testing::Values(AnswerCase{"LowerY", "y", "Y", true}, AnswerCase{"UpperY", "Y", "Y", true},
                      AnswerCase{"N", "n", "N", false}, AnswerCase{"Enter", "\r", "\r", false},
                      AnswerCase{"X", "x", "X", false}, AnswerCase{"Digit", "7", "7", false},
                      // Any other key, echoed as nothing: a control key would reach the screens.
                      AnswerCase{"CursorKey", "\x1B[A", "", false},
                      AnswerCase{"FormFeed", "\x0C", "", false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(PostBoardTest, ACursorKeyAtThePauseIsOneKey) {
  WriteFile("scriv.dat", Posts(1, 3));
  // The three bytes of the cursor key must count as one: if the pause took only the ESC, the [
  // would answer the question and no post would follow.
  ASSERT_EQ(RunAsCaller("\x1B[Ay"
                        "line one\r"
                        "line two\r"
                        "y"),
            std::nullopt);
  EXPECT_TRUE(settings.wantsPost);
  const std::string file = ReadFile("scriv.dat");
  EXPECT_TRUE(file.ends_with(PostLines("Ann Caller", "line one", "line two"))) << file;
}

struct BadSettingsCase {
  const char* label;
  const char* file;  // nullptr: a directory stands where the settings file should be
  int exitCode;
  const char* report;
};
void PrintTo(const BadSettingsCase& c, std::ostream* os) {
  *os << c.label;
}

class BadSettingsTest : public PostBoardTest,
                        public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadSettingsTest, EndTheProgramWithTheErrorBeforeAnythingIsShown) {
  // Static, so that the exit procedure can set it without a capture; reset below because it
  // outlives each case.
  static bool exitProcedureRan;
  exitProcedureRan = false;
  pc::AddExitProc([] { exitProcedureRan = true; });
  if (GetParam().file) {
    WriteFile("svcfg.cfg", GetParam().file);
  } else {
    // The name exists but cannot be opened as a text file, which must end in error 104 and not be
    // taken for a missing file with its defaults.
    std::filesystem::create_directory(workDir / "svcfg.cfg");
  }
  // With a post to show, an empty output proves that the settings error came before the board.
  WriteFile("scriv.dat", Posts(1, 1));
  EXPECT_EQ(RunAsCaller(""), GetParam().exitCode);
  EXPECT_TRUE(exitProcedureRan);
  EXPECT_EQ(peer().TakeReceived(), "");
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // reported.
  ASSERT_FALSE(host.sysopMessages.empty());
  EXPECT_EQ(host.sysopMessages.back(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingsTest,
    ::testing::Values(BadSettingsCase{"NotAWholeNumber", "10\r\n9\r\n4x\r\n12\r\n11\r\n2\r\n", 106,
                                      "File error 106 (invalid number) on svcfg.cfg"},
                      BadSettingsCase{"ThereButNotOpenable", nullptr, 104,
                                      "File error 104 (file not open for input) on svcfg.cfg"}),
    [](const auto& info) { return std::string(info.param.label); });

struct SettingsCase {
  const char* label;
  const char* file;
  AppSettings expected;
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.label;
}

class LoadSettingsTest : public BoardTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(LoadSettingsTest, ReadsSixNumbers) {
  WriteFile("svcfg.cfg", GetParam().file);
  ASSERT_EQ(Run([] { LoadSettings(); }), std::nullopt);
  const AppSettings& expected = GetParam().expected;
  EXPECT_EQ(settings.minSecurity, expected.minSecurity);
  EXPECT_EQ(settings.ruleColor, expected.ruleColor);
  EXPECT_EQ(settings.labelColor, expected.labelColor);
  EXPECT_EQ(settings.nameColor, expected.nameColor);
  EXPECT_EQ(settings.textColor, expected.textColor);
  EXPECT_EQ(settings.maxPosts, expected.maxPosts);
  EXPECT_EQ(settings.mayNotPost, expected.mayNotPost);
}

// 250 is cut to 100 while -1 stays; a blank line takes no number's place; numbers missing at the
// end become 0, as with four lines; $A is read as hexadecimal 10 and the words after it are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsTest,
    ::testing::Values(
        SettingsCase{"Plain", "5\r\n1\r\n2\r\n3\r\n4\r\n7\r\n", {5, 1, 2, 3, 4, 7, true, false}},
        SettingsCase{"MaxPostsAbove100",
                     "0\r\n1\r\n2\r\n3\r\n4\r\n250\r\n",
                     {0, 1, 2, 3, 4, 100, false, false}},
        SettingsCase{"BlankLineSkipped",
                     "0\r\n1\r\n\r\n2\r\n3\r\n4\r\n-1\r\n",
                     {0, 1, 2, 3, 4, -1, false, false}},
        SettingsCase{"FourNumbers", "-2\r\n1\r\n2\r\n3\r\n", {-2, 1, 2, 3, 0, 0, false, false}},
        SettingsCase{"HexAndTrailingWords",
                     "$A  min\r\n1\r\n2\r\n3\r\n4\r\n2\r\n",
                     {10, 1, 2, 3, 4, 2, true, false}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
