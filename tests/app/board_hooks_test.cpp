// The layers above the board hear of a change once the post file holds it, and only then.
#include "app/board_hooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
