#include "pc/dos_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/door_test.h"

namespace {

namespace fs = std::filesystem;

class DosFilesTest : public DoorTest {};

// Each case in a directory of its own holding the names given.
struct CaseMatch {
  std::vector<std::string> names;
  std::string asked;
  std::string found;
};

TEST_F(DosFilesTest, ExactNameComesFirstThenFirstCaseInsensitiveMatchInByteOrder) {
  const std::vector<CaseMatch> cases = {
      {{"door.sys", "Door.Sys", "DOOR.SYS"}, "Door.Sys", "Door.Sys"},
      // "DOOR.SYS" < "Door.Sys" < "door.sys"
      {{"door.sys", "Door.Sys", "DOOR.SYS"}, "dOOR.sYS", "DOOR.SYS"},
      {{"door.sys", "Door.Sys"}, "DOOR.SYS", "Door.Sys"},
      {{"door.sys", "dOOR.SYS"}, "Door.sys", "dOOR.SYS"},
      {{"door.sys"}, "DOOR.SYS", "door.sys"},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].asked);
    const std::string directory = "case" + std::to_string(n) + "/";
    for (const std::string& name : cases[n].names)
      WriteFile(directory + name, name);
    EXPECT_EQ(pc::ResolveDosPath(directory + cases[n].asked), directory + cases[n].found);
  }
}

TEST_F(DosFilesTest, BackslashSeparatesDirectoriesAndEachComponentIsMatched) {
  fs::create_directories(workDir / "bbs" / "Node1");
  WriteFile("bbs/Node1/DOOR.SYS", "x");
  EXPECT_EQ(pc::ResolveDosPath("BBS\\NODE1\\door.sys"), "bbs/Node1/DOOR.SYS");
  EXPECT_EQ(pc::ResolveDosPath(workDir.string() + "\\bbs\\node1\\Door.sys"),
            workDir.string() + "/bbs/Node1/DOOR.SYS");
}

TEST_F(DosFilesTest, UnmatchedNameStaysAsGiven) {
  EXPECT_EQ(pc::ResolveDosPath("nothere\\New.Dat"), "nothere/New.Dat");
  // A lone backslash is the root, and an empty path stays empty instead of becoming the current
  // directory.
  EXPECT_EQ(pc::ResolveDosPath("\\"), "/");
  EXPECT_EQ(pc::ResolveDosPath(""), "");
}

TEST_F(DosFilesTest, CreateReplacesTheFileUnderTheNameItWasFoundUnder) {
  WriteFile("scriv.dat", "old contents");
  pc::DosFile file;
  ASSERT_EQ(file.Create("SCRIV.DAT"), 0);
  ASSERT_EQ(file.Write("new", 3), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadFile("scriv.dat"), "new");
  // One directory entry shows that no second file called SCRIV.DAT was made beside scriv.dat.
  EXPECT_EQ(std::distance(fs::directory_iterator(workDir), fs::directory_iterator()), 1);
}

TEST_F(DosFilesTest, ReadSeekSizeTruncateAndAppendPosition) {
  WriteFile("data.bin", "0123456789");
  pc::DosFile file;
  ASSERT_EQ(file.OpenReadWrite("DATA.BIN"), 0);
  int64_t size = 0;
  ASSERT_EQ(file.Size(size), 0);
  EXPECT_EQ(size, 10);
  char buffer[20] = {};
  std::size_t got = 0;
  ASSERT_EQ(file.Seek(4), 0);
  // Asking for 20 bytes with 6 left is no error: the call returns 0 and the count tells how much
  // came.
  ASSERT_EQ(file.Read(buffer, sizeof buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), "456789");
  ASSERT_EQ(file.Truncate(6), 0);
  int64_t end = 0;
  // SeekEnd moves the position as well as reporting it, so the write below lands at offset 6 and
  // makes the file 8 bytes long.
  ASSERT_EQ(file.SeekEnd(end), 0);
  EXPECT_EQ(end, 6);
  ASSERT_EQ(file.Write("ab", 2), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadFile("data.bin"), "012345ab");
}

TEST_F(DosFilesTest, PathsLongerThanDosAllowsStillWork) {
  fs::path deep = workDir;
  std::string dosName;
  for (int level = 0; level < 8; ++level) {
    const std::string part(30, static_cast<char>('a' + level));
    deep /= part;
    dosName += part + "\\";
  }
  fs::create_directories(deep);
  dosName += "LONG.TXT";
  // Eight parts of 30 characters, each with its backslash, and the 8 of LONG.TXT make 256, well
  // over the DOS limit of 79.
  ASSERT_GT(dosName.size(), 79u);
  pc::DosFile file;
  ASSERT_EQ(file.Create(dosName), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_TRUE(fs::exists(deep / "LONG.TXT"));
}

TEST_F(DosFilesTest, ErrorNumbers) {
  fs::create_directory(workDir / "dir");
  WriteFile("plain", "x");
  pc::DosFile file;
  EXPECT_EQ(file.OpenRead("missing.txt"), 2);
  // A missing directory and a missing file both give ENOENT, which maps to 2, so telling 3 from 2
  // takes a look at the directory as well.
  EXPECT_EQ(file.OpenRead("nodir\\missing.txt"), 3);
  EXPECT_EQ(file.Create("nodir\\new.txt"), 3);
  EXPECT_EQ(file.OpenRead("plain\\below"), 3);
  EXPECT_EQ(file.OpenRead("dir"), 5);  // a directory where a file is expected
  EXPECT_EQ(file.OpenReadWrite("dir"), 5);
  EXPECT_EQ(file.Create("dir"), 5);
  EXPECT_FALSE(file.IsOpen());
  // The failed opens left nothing open, and closing then reports 103, file not open.
  EXPECT_EQ(file.Close(), 103);
}

TEST_F(DosFilesTest, FullDiskIsWriteError) {
  pc::DosFile file;
  // On Linux this device opens normally and fails writes with ENOSPC, so the error shows up in
  // Write and not in the open.
  ASSERT_EQ(file.OpenReadWrite("/dev/full"), 0);
  EXPECT_EQ(file.Write("x", 1), 101);
}

TEST(DosErrorFromErrno, MapsByKindAndDirection) {
  EXPECT_EQ(pc::DosErrorFromErrno(ENOENT, pc::DosAccess::kRead), 2);
  EXPECT_EQ(pc::DosErrorFromErrno(ENOTDIR, pc::DosAccess::kRead), 3);
  EXPECT_EQ(pc::DosErrorFromErrno(EACCES, pc::DosAccess::kWrite), 5);
  EXPECT_EQ(pc::DosErrorFromErrno(EROFS, pc::DosAccess::kWrite), 5);
  EXPECT_EQ(pc::DosErrorFromErrno(EIO, pc::DosAccess::kRead), 100);
  EXPECT_EQ(pc::DosErrorFromErrno(EIO, pc::DosAccess::kWrite), 101);
  EXPECT_EQ(pc::DosErrorFromErrno(ENOSPC, pc::DosAccess::kWrite), 101);
}

TEST_F(DosFilesTest, FindDosFilesMatchesWildcardsWithoutCaseAndOnlyFiles) {
  fs::create_directory(workDir / "bbs");
  WriteFile("bbs/DORINFO2.DEF", "");
  WriteFile("bbs/dorinfo1.def", "");
  WriteFile("bbs/dorinfo10.def", "");
  fs::create_directory(workDir / "bbs" / "dorinfo3.def");
  // The question mark stands for exactly one character, which leaves out dorinfo10.def. Results
  // are bare names in byte order, capitals first, and the directory dorinfo3.def is skipped.
  EXPECT_EQ(pc::FindDosFiles("BBS\\DORINFO?.DEF"),
            (std::vector<std::string>{"DORINFO2.DEF", "dorinfo1.def"}));
  EXPECT_EQ(pc::FindDosFiles("bbs\\*.def").size(), 3u);
  EXPECT_TRUE(pc::FindDosFiles("none\\*").empty());
}

TEST_F(DosFilesTest, FifoDoesNotHangTheOpen) {
  ASSERT_EQ(mkfifo((workDir / "pipe").c_str(), 0600), 0);
  pc::DosFile file;
  // A plain blocking open for reading would wait here until some process opened the pipe for
  // writing.
  EXPECT_EQ(file.OpenRead("pipe"), 5);
}

TEST_F(DosFilesTest, EndlessDeviceIsNoFileToRead) {
  pc::DosFile file;
  EXPECT_EQ(file.OpenRead("/dev/zero"), 5);
}

}  // namespace
