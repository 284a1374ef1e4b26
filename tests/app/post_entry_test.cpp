/*
 * Runs EnterPost by itself, with the fixture setting the state that showing an empty board would
 * have left. The tests queue the typed lines and, except where time runs out, a save answer, then
 * compare scriv.dat or the caller's echo with what is expected. With colour off the caller's bytes
 * can be compared as they are; otherwise the sequences are stripped first.
 */
#include "app/post_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/board_test.h"
#include "support/param_name.h"

namespace {

class PostEntryTest : public BoardTest {
 protected:
  PostEntryTest() {
    // Has to come first: loading the defaults sets maxPosts to 2 and would overwrite the 5 below.
    UseDefaultSettings();
    settings.maxPosts = 5;
    postTable.newPostSlot = 1;  // the board was shown from an empty file
    WriteFile("scriv.dat", "");
  }

  std::optional<int> EnterAsCaller(const std::string& typed, bool ansi = true) {
    ConnectCaller(ansi);
    peer().Send(typed);
    return Run([] { EnterPost(); });
  }
};

struct AnswerCase {
  const char* key;
  bool saved;
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << ParamName(c.key);
}

class SaveQuestionTest : public PostEntryTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SaveQuestionTest, SavesOnAnythingButN) {
  const auto [key, saved] = GetParam();
  ASSERT_EQ(EnterAsCaller(std::string("hello\rworld\r") + key), std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"), saved ? PostLines("Ann Caller", "hello", "world") : "");
  const std::string shown = WithoutAnsi(peer().TakeReceived());
  EXPECT_NE(shown.find(" Do you wish to save this Scrivlet? (Y/N) "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestionTest,
                         ::testing::Values(AnswerCase{"y", true}, AnswerCase{"\r", true},
                                           AnswerCase{"x", true}, AnswerCase{"n", false},
                                           AnswerCase{"N", false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                           return ParamName(info.param.key);
                         });

TEST_F(PostEntryTest, ShowsTheFrameAndEchoesTheAnswerUpperCased) {
  ASSERT_EQ(EnterAsCaller("one\rtwo\ry", false), std::nullopt);
  const std::string expected =
      "\r\n Begin your 2 line Scrivlet, press return after each line.\r\n" +
      std::string(78, '\xCD') + "\r\none\r\ntwo\r\n" + std::string(80, '\xCD') +
      "\r\n Do you wish to save this Scrivlet? (Y/N) Y\r\n";
  EXPECT_EQ(peer().TakeReceived(), expected);
}

TEST_F(PostEntryTest, ControlBytesTypedNeverReachTheFileOrTheCaller) {
  // The length is given because the NUL would otherwise end the string. ESC [2J goes as a whole,
  // and the second ESC takes the z with it, so abc and q remain.
  ASSERT_EQ(EnterAsCaller(std::string("a\x1B[2Jb\x1A\0c\x07\r\x0C\x1Bzq\ry", 17), false),
            std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "abc", "q"));
  for (const unsigned char ch : peer().TakeReceived())
    EXPECT_TRUE(ch >= 0x20 || ch == '\r' || ch == '\n' || ch == '\x0C') << int(ch);
}

TEST_F(PostEntryTest, DelCorrectsATypoOnBothScreens) {
  // Two DELs take tyoo back to ty, then po makes typo; each DEL sends backspace, blank, backspace.
  ASSERT_EQ(EnterAsCaller("tyoo\x7F\x7Fpo\rok\ry", false), std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "typo", "ok"));
  const std::string received = peer().TakeReceived();
  EXPECT_NE(received.find("tyoo\b \b\b \bpo\r\n"), std::string::npos);
  EXPECT_EQ(Row(4), "typo");
}

TEST_F(PostEntryTest, ALineStopsAt79Characters) {
  // Six of the 85 are dropped, not carried over: the first return ends the line, the second leaves
  // line two empty.
  ASSERT_EQ(EnterAsCaller(std::string(85, 'q') + "\r\ry"), std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", std::string(79, 'q'), ""));
}

TEST_F(PostEntryTest, TimeRunningOutWhileTypingLeavesThePostFileAlone) {
  WriteFile("scriv.dat", Posts(1, 2));
  session.minutesLeft = 2;
  // No return ends the second line, so the entry is still waiting when the time runs out and the
  // program ends with 0.
  EXPECT_EQ(EnterAsCaller("first line\rsecond li"), 0);
  EXPECT_NE(WithoutAnsi(peer().TakeReceived()).find("Sorry, your time has expired!"),
            std::string::npos);
  EXPECT_EQ(ReadFile("scriv.dat"), Posts(1, 2));
  EXPECT_FALSE(std::filesystem::exists(workDir / "scriv.dat.new"));
}

}  // namespace
