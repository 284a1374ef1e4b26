#include "pc/linux/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "pc/file_release.h"
#include "support/door_test.h"

namespace {

namespace fs = std::filesystem;

// Every descriptor the process has open now (the listing's own included, alike each time).
std::ptrdiff_t OpenDescriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// What a program started now finds open on its descriptors, as `ls -l` shows them.
std::string DescriptorsOfAProgram() {
  std::string listing;
  if (FILE* pipe = popen("ls -l /proc/self/fd", "r")) {
    char chunk[4096];
    for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      listing.append(chunk, got);
    pclose(pipe);
  }
  return listing;
}

class FileReplaceTest : public DoorTest {
 protected:
  // Replaces scriv.dat with the text; a DOS error number, 0 when it worked.
  static int Replace(const std::string& text, bool commit = true) {
    pc::FileReplacement replacement("scriv.dat");
    if (replacement.error() != 0) return replacement.error();
    pc::DosFile file = replacement.NewFile();
    if (const int error = file.Write(text.data(), text.size()); error != 0) return error;
    if (const int error = file.Close(); error != 0) return error;
    return commit ? replacement.Commit() : 0;
  }
};

struct ReplaceCase {
  const char* name;
  std::optional<std::size_t> oldBytes;  // none: no file there before
  int replaces;
  bool commit;
};

void PrintTo(const ReplaceCase& test, std::ostream* out) {
  *out << test.name;
}

class ReplaceDescriptorTest : public FileReplaceTest,
                              public ::testing::WithParamInterface<ReplaceCase> {};

// The old file is let go in the background: once that has finished, the process holds no more
// descriptors than before, and the file holds what the last replace put there.
TEST_P(ReplaceDescriptorTest, LeavesNoDescriptorOpenOnceTheOldFileIsLetGo) {
  const ReplaceCase& test = GetParam();
  if (test.oldBytes) WriteFile("scriv.dat", std::string(*test.oldBytes, 'o'));
  // Held by the test, the old file cannot be freed, so its number stays its own.
  const int old = test.oldBytes ? open("scriv.dat", O_RDONLY | O_CLOEXEC) : -1;
  const std::ptrdiff_t before = OpenDescriptors();
  for (int n = 1; n <= test.replaces; ++n)
    ASSERT_EQ(Replace("new " + std::to_string(n), test.commit), 0) << n;
  pc::WaitForBackgroundCloses();
  EXPECT_EQ(OpenDescriptors(), before);
  const std::string last = "new " + std::to_string(test.replaces);
  if (test.commit)
    EXPECT_EQ(ReadFile("scriv.dat"), last);
  else
    EXPECT_EQ(fs::exists(workDir / "scriv.dat"), test.oldBytes.has_value());
  if (old < 0) return;
  struct stat held {};
  ASSERT_EQ(fstat(old, &held), 0);
  EXPECT_EQ(held.st_nlink, test.commit ? 0u : 1u);  // replaced: no name leads to it any more
  close(old);
}

INSTANTIATE_TEST_SUITE_P(OldFiles, ReplaceDescriptorTest,
                         ::testing::Values(ReplaceCase{"NoOldFile", std::nullopt, 1, true},
                                           ReplaceCase{"NoOldFileAbandoned", std::nullopt, 1,
                                                       false},
                                           ReplaceCase{"SmallOldFile", 10, 1, true},
                                           ReplaceCase{"SmallOldFileAbandoned", 10, 1, false},
                                           ReplaceCase{"LargeOldFile", 8 << 20, 1, true},
                                           ReplaceCase{"ManyReplacesInARow", 64 << 10, 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplaceTest, AProgramStartedDuringOrRightAfterAReplaceGetsNoneOfItsFiles) {
  WriteFile("scriv.dat", std::string(8 << 20, 'o'));
  {
    pc::FileReplacement replacement("scriv.dat");
    ASSERT_EQ(replacement.error(), 0);
    EXPECT_EQ(DescriptorsOfAProgram().find("scriv.dat"), std::string::npos) << "before Commit";
    ASSERT_EQ(replacement.Commit(), 0);
    EXPECT_EQ(DescriptorsOfAProgram().find("scriv.dat"), std::string::npos) << "after Commit";
  }
  EXPECT_EQ(ReadFile("scriv.dat"), "");
}

}  // namespace
