// What the board lets a layer above it do: sign posts with the alias, hear of each saved post
// and of each change of the board.
#include "app/board_hooks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/board_test.h"

namespace {

std::vector<std::string> heard;

class BoardHooksTest : public BoardTest {
 protected:
  BoardHooksTest() {
    heard.clear();
    UseDefaultSettings();
    settings.maxPosts = 10;
    postTable.newPostSlot = 1;  // as after a board was shown
    session.userAlias = "Night Owl";
    postTable.newPost = {"", "first", "second"};
  }
  ~BoardHooksTest() override {
    SetPostSavedHook(nullptr);
    SetBoardChangedHook(nullptr);
    SetPostSignature(PostSignature::kRealName);
  }
};

TEST_F(BoardHooksTest, APostIsSignedWithTheRealNameUnlessTheAliasIsAskedFor) {
  Run(AppendPost);
  SetPostSignature(PostSignature::kAlias);
  Run(AppendPost);
  session.userAlias.clear();  // a drop file without an alias
  Run(AppendPost);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "first", "second") +
                                       PostLines("Night Owl", "first", "second") +
                                       PostLines("Ann Caller", "first", "second"));
}

TEST_F(BoardHooksTest, ASavedPostIsToldAfterItIsInThePostFileThenTheChange) {
  SetPostSavedHook([](const Post& post) {
    heard.push_back("saved " + post.name + " " + post.firstLine);
    EXPECT_NE(std::ifstream("scriv.dat").peek(), EOF);
  });
  SetBoardChangedHook([] { heard.push_back("changed"); });
  Run(AppendPost);
  EXPECT_EQ(heard, (std::vector<std::string>{"saved Ann Caller first", "changed"}));
}

}  // namespace
