// What the board lets a layer above it do: sign posts with the alias, hear of each saved post
// and of each change of the board, once the post file holds it and only then.
#include "app/board_hooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "app/board_test.h"

namespace {

// What the post file held each time the board said it changed.
std::vector<std::string> seenAtChange;

class BoardChangedTest : public BoardTest {
 protected:
  BoardChangedTest() {
    UseDefaultSettings();
    seenAtChange.clear();
    SetBoardChangedHook([] { seenAtChange.push_back(ReadPostFile()); });
  }
  ~BoardChangedTest() override { SetBoardChangedHook(nullptr); }

  static std::string ReadPostFile() {
    std::string content;
    ReadStoredPosts([&content](const Post& post) { content += post.name + "|"; });
    return content;
  }

  std::optional<int> Save(const std::string& name) {
    session.userName = name;
    postTable.newPostSlot = 2;
    postTable.newPost = {"", "a line", "another"};
    return Run([] { AppendPost(); });
  }
};

TEST_F(BoardChangedTest, ASavedPostIsToldOnceTheFileHoldsIt) {
  WriteFile("scriv.dat", Posts(1, 1));
  EXPECT_EQ(Save("Ann Caller"), std::nullopt);
  EXPECT_EQ(seenAtChange, (std::vector<std::string>{"Poster 1|Ann Caller|"}));
}

TEST_F(BoardChangedTest, APostThatIsNotSavedIsNotTold) {
  std::filesystem::create_directory(workDir / "scriv.dat");  // the post file cannot be written
  EXPECT_EQ(Save("Ann Caller"), 105);
  EXPECT_TRUE(seenAtChange.empty());
}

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
