// The post file stays whole whatever fails and however many nodes post at once.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/board_test.h"

namespace {

class PostFileSafetyTest : public BoardTest {
 protected:
  PostFileSafetyTest() { UseDefaultSettings(); }

  // Saves the caller's post as the board would after showing `shown` posts.
  std::optional<int> Post(int16_t shown, const std::string& name) {
    session.userName = name;
    postTable.newPostSlot = static_cast<int16_t>(shown + 1);
    postTable.newPost = {"", "text of " + name, "more of " + name};
    return Run([] { AppendPost(); });
  }

  // Runs the body in a child process and returns its exit status.
  template <typename Body>
  static int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(PostFileSafetyTest, APostFileSharedThroughALinkIsReplacedWhereItIs) {
  WriteFile("shared/scriv.dat", Posts(1, 1));
  std::filesystem::create_symlink(workDir / "shared" / "scriv.dat", workDir / "scriv.dat");
  EXPECT_EQ(Post(1, "Linked Node"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(workDir / "scriv.dat"));
  EXPECT_EQ(ReadFile("shared/scriv.dat"),
            Posts(1, 1) + PostLines("Linked Node", "text of Linked Node", "more of Linked Node"));
  EXPECT_TRUE(std::filesystem::exists(workDir / "shared" / "scriv.dat.lck"));
}

TEST_F(PostFileSafetyTest, TheFirstPostAndTheNextUseTheSameLock) {
  EXPECT_EQ(Post(0, "First"), std::nullopt);
  EXPECT_EQ(Post(1, "Second"), std::nullopt);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(workDir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"scriv.dat", "scriv.dat.lck"}));
}

TEST_F(PostFileSafetyTest, AWriteFailureDuringTheRewriteLeavesTheOldFile) {
  const std::string before = Posts(1, 2);
  WriteFile("scriv.dat", before);
  const int code = InChild([&] {
    // The disk fills up: no file may grow beyond 40 bytes.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    return Post(2, "Disk Filler").value_or(0);
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadFile("scriv.dat"), before);
  EXPECT_FALSE(std::filesystem::exists(workDir / "scriv.dat.new"));
}

TEST_F(PostFileSafetyTest, AFailureToReplaceTheFileIsADiskWriteError) {
  const std::string before = Posts(1, 2);
  WriteFile("scriv.dat", before);
  // A directory where the new file must go: creating it fails, also for root.
  WriteFile("scriv.dat.new/blocker", "");
  EXPECT_EQ(Post(2, "Blocked"), 101);
  EXPECT_EQ(ReadFile("scriv.dat"), before);
}

TEST_F(PostFileSafetyTest, SixteenNodesPostingAtOnceLoseNoPost) {
  constexpr int kNodes = 16;
  constexpr int kOldPosts = 90;
  settings.maxPosts = kMostPostsKept;
  WriteFile("scriv.dat", Posts(1, kOldPosts));
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char go;
      const bool started = read(start[0], &go, 1) == 0;  // all start when the pipe closes
      _exit(started ? Post(kOldPosts, "Node " + std::to_string(node)).value_or(0) : 99);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The newest 100 posts: every node's post after the newest old ones, each whole.
  std::istringstream file(ReadFile("scriv.dat"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    lines.push_back(line.substr(0, line.size() - 1));
  }
  ASSERT_EQ(lines.size(), 3u * kMostPostsKept);
  const int oldKept = kMostPostsKept - kNodes;
  for (int post = 0; post < oldKept; ++post)
    EXPECT_EQ(lines[3 * post], "Poster " + std::to_string(kOldPosts - oldKept + 1 + post));
  std::set<std::string> nodes;
  for (int post = oldKept; post < kMostPostsKept; ++post) {
    const std::string& name = lines[3 * post];
    EXPECT_EQ(lines[3 * post + 1], "text of " + name);
    EXPECT_EQ(lines[3 * post + 2], "more of " + name);
    nodes.insert(name);
  }
  EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kNodes));
}

}  // namespace
