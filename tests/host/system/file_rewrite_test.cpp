// A file rewritten while others read it: the new content whole in the old one's place, or on a
// failure the old one untouched, and nothing left beside it either way.
#include "host/system/file_rewrite.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system/file_content.h"

namespace {

namespace fs = std::filesystem;

class FileRewriteTest : public ::testing::Test {
 protected:
  FileRewriteTest() {
    // mkdtemp replaces the X's in the buffer it is given, so the name must be a writable string.
    std::string name = (fs::temp_directory_path() / "scrivlet-rewrite-XXXXXX").string();
    dir_ = mkdtemp(name.data());
    page_ = (dir_ / "board.html").string();
  }
  ~FileRewriteTest() override { fs::remove_all(dir_); }

  void Write(const std::string& path, const std::string& content) const {
    // An empty answer means success. ASSERT leaves only this helper on a failure; the calling test
    // goes on.
    ASSERT_EQ(host::RewriteFile(path, content), "");
  }
  std::vector<std::string> Entries(const fs::path& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted to be compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string page_;
};

TEST_F(FileRewriteTest, PutsTheNewContentInPlaceReadableByAll) {
  // The content grows from a few bytes to 100000 and then shrinks to none, so a remainder of the
  // longer file would show.
  for (const std::string& content :
       {std::string("<p>first</p>"), std::string(100000, 'x'), std::string()}) {
    Write(page_, content);
    EXPECT_EQ(host::FileContent(page_), content);
    // A temporary file left beside the page would appear in this list.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"board.html"});
    struct stat info {};
    ASSERT_EQ(stat(page_.c_str(), &info), 0);
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
  }
}

TEST_F(FileRewriteTest, ThroughALinkReplacesTheFileItPointsTo) {
  fs::create_directory(dir_ / "www");
  Write((dir_ / "www" / "board.html").string(), "old");
  // The link's target is relative to the link's own directory, not to the directory the test runs
  // in.
  fs::create_symlink("www/board.html", page_);
  Write(page_, "new");
  EXPECT_TRUE(fs::is_symlink(page_));
  EXPECT_EQ(host::FileContent((dir_ / "www" / "board.html").string()), "new");
  EXPECT_EQ(Entries(dir_ / "www"), std::vector<std::string>{"board.html"});
}

TEST_F(FileRewriteTest, AFileThatCannotGrowLeavesTheOldOneWhole) {
  const std::string old = "<p>the old page</p>";
  Write(page_, old);
  // The limit is set in a child because it holds for the whole process and would hit the tests
  // that follow. The old page of 19 bytes is written before it applies.
  const pid_t child = fork();
  if (child == 0) {
    // The disk fills up: no file may grow beyond 64 bytes.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG, "File too large", instead
    // of ending the child by the signal.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string problem = host::RewriteFile(page_, std::string(4096, 'x'));
    // The child reports through its exit status alone. _exit keeps it from running on into the
    // rest of the test and the fixture's destructor, which would delete the directory the parent
    // still looks at.
    _exit(problem.find("cannot write: File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not told";
  EXPECT_EQ(host::FileContent(page_), old);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"board.html"});
}

TEST_F(FileRewriteTest, APlaceTakenByADirectoryIsToldAndLeftAsItWas) {
  // The directory is not empty, so a file cannot be renamed over it, and its content shows
  // afterwards that nothing was removed to make room.
  fs::create_directories(dir_ / "board.html" / "inside");
  EXPECT_NE(host::RewriteFile(page_, "new").find("cannot put it in place"), std::string::npos);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"board.html"});
  EXPECT_EQ(Entries(page_), std::vector<std::string>{"inside"});
}

TEST_F(FileRewriteTest, ADirectoryThatIsNotThereIsTold) {
  // The missing parent directory is reported rather than created.
  EXPECT_NE(host::RewriteFile((dir_ / "gone" / "board.html").string(), "new")
                .find("cannot make a new file in"),
            std::string::npos);
}

}  // namespace
