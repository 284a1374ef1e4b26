// The post file stays whole whatever fails and however many nodes post at once.
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/board_test.h"

namespace {

// Every test posts through AppendPost in the fixture's working directory. Those that limit file
// sizes or change mounts do so in a child process, so that the change ends with it and the parent
// can still work normally.
class PostFileSafetyTest : public BoardTest {
 protected:
  PostFileSafetyTest() { UseDefaultSettings(); }

  // Saves the caller's post as the board would after showing `shown` posts.
  std::optional<int> Post(int16_t shown, const std::string& name) {
    session.userName = name;
    // The slot after the last post shown: 1 for an empty board, 3 after two posts. The name in
    // newPost stays empty because the saved name comes from the session.
    postTable.newPostSlot = static_cast<int16_t>(shown + 1);
    postTable.newPost = {"", "text of " + name, "more of " + name};
    return Run([] { AppendPost(); });
  }

  // Runs the body in a child process and returns its exit status.
  template <typename Body>
  static int InChild(Body body) {
    // The child leaves through _exit, so that it neither runs the exit handlers nor flushes the
    // buffers it copied from the test program. A failed expectation in the child would not reach
    // the parent's result, so the body must report through its status, of which 8 bits survive. A
    // child killed by a signal gives -1, which no exit status can equal.
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // After a failed post: the old file stands and nothing but its lock is left beside it.
  void ExpectTheOldFileAlone(const std::string& before) const {
    EXPECT_EQ(ReadFile("scriv.dat"), before);
    EXPECT_EQ(Entries(), kPostFileAndLock);
  }

  // For a child: makes the mounts that follow its own, unseen by any other process.
  static bool MountsOfItsOwn() {
    // A new namespace may still share mount events with the old one, so everything from the root
    // down is made private before anything is mounted. Without the needed rights this returns
    // false and the tests using it are skipped.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }
  // This and the 201 used below stay apart from the exit codes the tests expect, 100 and 101.
  static constexpr int kNoMountOfItsOwn = 200;

  const std::vector<std::string> kPostFileAndLock = {"scriv.dat", "scriv.dat.lck"};
};

struct stat StatOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// Renaming a new file over the link itself would cut this node off from the shared file. The lock
// must also lie beside the target, so that nodes arriving through different links meet at the same
// one.
TEST_F(PostFileSafetyTest, APostFileSharedThroughALinkIsReplacedWhereItIs) {
  WriteFile("shared/scriv.dat", Posts(1, 1));
  std::filesystem::create_symlink(workDir / "shared" / "scriv.dat", workDir / "scriv.dat");
  EXPECT_EQ(Post(1, "Linked Node"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(workDir / "scriv.dat"));
  EXPECT_EQ(ReadFile("shared/scriv.dat"),
            Posts(1, 1) + PostLines("Linked Node", "text of Linked Node", "more of Linked Node"));
  EXPECT_TRUE(std::filesystem::exists(workDir / "shared" / "scriv.dat.lck"));
}

TEST_F(PostFileSafetyTest, TheFirstPostThroughALinkCreatesTheFileWhereItPoints) {
  std::filesystem::create_directory(workDir / "shared");
  // The link dangles at first, and its relative target counts from the link's own directory. An
  // existence check that follows it finds nothing, yet the post must create the target and keep
  // the link.
  std::filesystem::create_symlink("shared/scriv.dat", workDir / "scriv.dat");
  EXPECT_EQ(Post(0, "First Node"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(workDir / "scriv.dat"));
  EXPECT_EQ(ReadFile("shared/scriv.dat"),
            PostLines("First Node", "text of First Node", "more of First Node"));
  EXPECT_TRUE(std::filesystem::exists(workDir / "shared" / "scriv.dat.lck"));
}

// The first post finds no post file and the second does; a lock name that depended on this would
// leave a third entry here.
TEST_F(PostFileSafetyTest, TheFirstPostAndTheNextUseTheSameLock) {
  EXPECT_EQ(Post(0, "First"), std::nullopt);
  EXPECT_EQ(Post(1, "Second"), std::nullopt);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"scriv.dat", "scriv.dat.lck"}));
}

pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A new file beside the post file, named by the node that wrote it (its process id first), when
// the next node saves: a dead node's is removed; one whose writer lives, or still holds the lock
// a writer holds on its new file (a node whose process ids are not ours), is left alone.
struct LeftNewFile {
  const char* label;
  bool writerAlive;
  bool writerLocksIt;
  bool removed;
};
void PrintTo(const LeftNewFile& c, std::ostream* os) {
  *os << c.label;
}

class NewFileLeftBeside : public PostFileSafetyTest,
                          public ::testing::WithParamInterface<LeftNewFile> {};

TEST_P(NewFileLeftBeside, IsRemovedOnlyWhenItsNodeIsGone) {
  WriteFile("scriv.dat", Posts(1, 1));
  const pid_t writer = GetParam().writerAlive ? getppid() : GonePid();
  const std::string name = "scriv.dat.new-" + std::to_string(writer) + "-0badf00d";
  WriteFile(name, Posts(7, 7));
  const int held = open((workDir / name).c_str(), O_RDONLY | O_CLOEXEC);
  if (GetParam().writerLocksIt) {
    ASSERT_EQ(flock(held, LOCK_EX), 0);
  }
  EXPECT_EQ(Post(1, "Next Node"), std::nullopt);
  close(held);
  std::vector<std::string> expected = {"scriv.dat", "scriv.dat.lck"};
  if (!GetParam().removed) expected.push_back(name);
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(ReadFile("scriv.dat"),
            Posts(1, 1) + PostLines("Next Node", "text of Next Node", "more of Next Node"));
}

INSTANTIATE_TEST_SUITE_P(Writers, NewFileLeftBeside,
                         ::testing::Values(LeftNewFile{"OfANodeThatDied", false, false, true},
                                           LeftNewFile{"OfALiveNode", true, false, false},
                                           LeftNewFile{"LockedByItsWriter", false, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PostFileSafetyTest, TheNewFileAndTheLockTakeThePostFilesOwnerGroupAndMode) {
  const passwd* other = getpwnam("daemon");
  // Only root may give a file to another user, hence the skip for everyone else.
  if (geteuid() != 0 || !other) GTEST_SKIP() << "needs root and the system user daemon";
  WriteFile("scriv.dat", Posts(1, 1));
  const auto postFile = workDir / "scriv.dat";
  ASSERT_EQ(chown(postFile.c_str(), other->pw_uid, other->pw_gid), 0);
  ASSERT_EQ(chmod(postFile.c_str(), 0660), 0);
  EXPECT_EQ(Post(1, "Root Node"), std::nullopt);
  for (const char* name : {"scriv.dat", "scriv.dat.lck"}) {
    const struct stat info = StatOf(workDir / name);
    EXPECT_EQ(info.st_uid, other->pw_uid) << name;
    EXPECT_EQ(info.st_gid, other->pw_gid) << name;
    // The mask drops the file type and keeps the permission bits with set-user, set-group and
    // sticky.
    EXPECT_EQ(info.st_mode & 07777, 0660u) << name;
  }
}

TEST_F(PostFileSafetyTest, AWriteFailureDuringTheRewriteLeavesTheOldFile) {
  const std::string before = Posts(1, 2);
  WriteFile("scriv.dat", before);
  const int code = InChild([&] {
    // The disk fills up: no file may grow beyond 40 bytes.
    signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ would kill the child; ignored, it lets the write fail with an error
    // instead. One old post of 28 bytes and the new one of 55 make 83, well over the 40 allowed.
    // The old file was written by the parent, before the limit applied.
    const rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    return Post(2, "Disk Filler").value_or(0);
  });
  EXPECT_EQ(code, 101);
  ExpectTheOldFileAlone(before);
}

TEST_F(PostFileSafetyTest, AFailureToReplaceTheFileIsADiskWriteError) {
  constexpr int kNotAsBefore = 201;
  const std::string before = Posts(1, 2);
  // The file system's root directory uses one of the three inodes, which leaves two for the post
  // file and its lock, so a temporary file cannot be created. The chdir is needed because the
  // working directory would otherwise still be the one beneath the mount.
  const int code = InChild([&] {
    // A disk of its own with room for the post file and its lock, and for no other file.
    if (!MountsOfItsOwn() || mount("scrivlet", workDir.c_str(), "tmpfs", 0, "nr_inodes=3") != 0 ||
        chdir(workDir.c_str()) != 0)
      return kNoMountOfItsOwn;
    WriteFile("scriv.dat", before);
    const int exitCode = Post(2, "Blocked").value_or(0);
    // Checked here: the disk goes with the child.
    const bool asBefore = ReadFile("scriv.dat") == before && Entries() == kPostFileAndLock;
    return asBefore ? exitCode : kNotAsBefore;
  });
  if (code == kNoMountOfItsOwn) GTEST_SKIP() << "needs a mount namespace of its own";
  EXPECT_EQ(code, 101) << "201: the old file changed or another file was left beside it";
}

TEST_F(PostFileSafetyTest, AReadErrorUnderTheLockEndsWithItAndLeavesTheFile) {
  const std::string before = Posts(1, 2);
  WriteFile("scriv.dat", before);
  // Opening the bound file works, but reading it from offset 0 fails because nothing is mapped at
  // address 0. The parent does not see the mount, so its checks below read the real file.
  const int code = InChild([&] {
    // Only this child sees the post file turn into one whose every read fails.
    const bool mounted =
        MountsOfItsOwn() &&
        mount("/proc/self/mem", (workDir / "scriv.dat").c_str(), nullptr, MS_BIND, nullptr) == 0;
    return mounted ? Post(2, "Unlucky").value_or(0) : kNoMountOfItsOwn;
  });
  if (code == kNoMountOfItsOwn) GTEST_SKIP() << "needs a mount namespace of its own";
  EXPECT_EQ(code, 100);
  ExpectTheOldFileAlone(before);
}

TEST_F(PostFileSafetyTest, SixteenNodesPostingAtOnceLoseNoPost) {
  constexpr int kNodes = 16;
  constexpr int kOldPosts = 90;
  // With room for 100 posts, 90 old ones and 16 new ones overflow by 6, so the nodes must also
  // agree on what is dropped.
  settings.maxPosts = kMostPostsKept;
  WriteFile("scriv.dat", Posts(1, kOldPosts));
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t child = fork();
    if (child == 0) {
      // The read returns 0 only when no write end is open any more, so each child must close its
      // own copy or it would wait for itself.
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
    // Checked first because back() needs a character; getline removes the LF and leaves the CR.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    lines.push_back(line.substr(0, line.size() - 1));
  }
  ASSERT_EQ(lines.size(), 3u * kMostPostsKept);
  // 84 old posts stay, so the first is Poster 7 (90 - 84 + 1) and the last Poster 90.
  const int oldKept = kMostPostsKept - kNodes;
  for (int post = 0; post < oldKept; ++post)
    EXPECT_EQ(lines[3 * post], "Poster " + std::to_string(kOldPosts - oldKept + 1 + post));
  // The nodes finish in no fixed order, so their names are collected in a set: 16 different names
  // in 16 places mean that none is lost or doubled.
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
