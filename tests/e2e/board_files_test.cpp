// The real door on a node of a board, its caller on standard input and output: the board's files
// when nodes run as different users, when the door may not write, under a file-size limit and
// among links planted beside the post file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "e2e/door_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kStepMs = 5000;
const std::string kOldPosts =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n";

std::string PostOf(const std::string& name) {
  return name + "\r\nA post of " + name + "\r\nThe second line\r\n";
}

// What a caller met on one run of the door.
struct CallerVisit {
  std::optional<int> exitCode;
  bool asked = false;  // the post question came
  std::string errors;  // the door's standard error
};

std::optional<DoorUser> SystemUser(const char* name) {
  const passwd* entry = getpwnam(name);
  if (!entry) return std::nullopt;
  return DoorUser{entry->pw_uid, entry->pw_gid, {}};
}

// Whether the user may run the door where the build put it (a home directory may be closed to
// others).
bool MayRunTheDoor(const DoorUser& user) {
  const pid_t child = fork();
  if (child == 0) {
    const bool switched =
        setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0;
    _exit(switched && access(SCRIVLET_BINARY, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A group id that names no group of this system, for a board's group that lives only here.
gid_t UnusedGroupId() {
  gid_t id = 4242;
  while (getgrgid(id))
    ++id;
  return id;
}

DoorOptions RunningAs(const DoorUser& user) {
  DoorOptions options;
  options.user = user;
  return options;
}

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A pipe whose ends close with it, but for an end taken for the door.
class Pipe {
 public:
  Pipe() { pipe2(ends_, O_CLOEXEC); }
  ~Pipe() {
    for (int end : ends_)
      if (end >= 0) close(end);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int end(int which) const { return ends_[which]; }  // 0 reads, 1 writes
  int TakeEnd(int which) { return std::exchange(ends_[which], -1); }

 private:
  int ends_[2] = {-1, -1};
};

class BoardFiles : public ::testing::Test {
 protected:
  BoardFiles() {
    dir.WriteBoard();
    dir.WriteDoorSys("First Caller", 38400, 20);
  }

  // A caller of the given name comes in and, when asked, saves a post or answers no.
  CallerVisit Call(const std::string& name, bool posts, DoorOptions options = {}) {
    dir.WriteDoorSys(name, 38400, 20);
    Pipe toDoor, fromDoor, errors;
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.standardInput = toDoor.TakeEnd(0);
    options.standardOutput = fromDoor.TakeEnd(1);
    options.standardError = errors.TakeEnd(1);
    DoorProcess door(options);
    for (int doorsEnd : {options.standardInput, options.standardOutput, options.standardError})
      close(doorsEnd);
    CallerVisit visit;
    Transcript seen(fromDoor.end(0));
    visit.asked = seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs);
    if (visit.asked) Answer(seen, toDoor.end(1), name, posts);
    visit.exitCode = door.Wait(kStepMs);
    Transcript told(errors.end(0));
    told.ReadToEnd(100);
    visit.errors = told.text();
    return visit;
  }

  ScratchDir dir;

 private:
  static void Answer(Transcript& seen, int caller, const std::string& name, bool posts) {
    if (!posts) return Send(caller, "n");
    Send(caller, "y");
    if (!seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) return;
    Send(caller, "A post of " + name + "\rThe second line\r");
    if (seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) Send(caller, "y");
  }
};

// Tests that run the door as system users; the test itself must be root to switch to them.
class BoardFilesOfUsers : public BoardFiles {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as other users";
    first = SystemUser("daemon");
    second = SystemUser("nobody");
    if (!first || !second) GTEST_SKIP() << "needs the system users daemon and nobody";
    if (!MayRunTheDoor(*first) || !MayRunTheDoor(*second))
      GTEST_SKIP() << "daemon and nobody may not run " << SCRIVLET_BINARY;
  }
  // The directory and its files belong to root; others may read, not write.
  void LetOthersReadOnly() const {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  }

  std::optional<DoorUser> first;
  std::optional<DoorUser> second;
};

TEST_F(BoardFilesOfUsers, NodesRunningAsTwoUsersOfOneGroupKeepEveryPost) {
  // The board's directory and post file belong to a group of both users, neither's own group.
  const gid_t board = UnusedGroupId();
  first->groups = second->groups = {board};
  ASSERT_EQ(chown(dir.path().c_str(), 0, board), 0);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_all);
  const auto groupMayWrite = fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read | fs::perms::group_write;
  const fs::path postFile = dir.path() / "scriv.dat";
  ASSERT_EQ(chown(postFile.c_str(), first->uid, board), 0);
  fs::permissions(postFile, groupMayWrite);
  // As the board leaves it for its nodes.
  const fs::path dropFile = dir.path() / "DOOR.SYS";
  ASSERT_EQ(chown(dropFile.c_str(), 0, board), 0);
  fs::permissions(dropFile, groupMayWrite);

  // Two posts are kept, so that no pause holds the board.
  dir.Write("svcfg.cfg", "0\r\n9\r\n10\r\n12\r\n11\r\n2\r\n");

  const std::vector<std::pair<std::string, DoorUser>> callers = {
      {"Node One", *first}, {"Node Two", *second}, {"Node One Again", *first}};
  std::string newest = "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n";
  for (const auto& [name, user] : callers) {
    const CallerVisit visit = Call(name, true, RunningAs(user));
    EXPECT_TRUE(visit.asked) << name << ": " << visit.errors;
    EXPECT_EQ(visit.exitCode, 0) << name << ": " << visit.errors;
    EXPECT_EQ(dir.Read("scriv.dat"), newest + PostOf(name)) << name;
    newest = PostOf(name);
  }
  struct stat info {};
  ASSERT_EQ(stat(postFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, board);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// The board's directory belongs to a group of both users but is not setgid, no post file is
// there yet, and the nodes make their files for their group alone (umask 007): the files the
// first node creates take the directory's group, not the node's own, so that the other node may
// read and replace them.
TEST_F(BoardFilesOfUsers, NodesOfOneGroupShareTheFilesTheFirstCreates) {
  const gid_t board = UnusedGroupId();
  first->groups = second->groups = {board};
  first->fileModeMask = second->fileModeMask = 007;
  ASSERT_EQ(chown(dir.path().c_str(), 0, board), 0);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_all);
  fs::remove(dir.path() / "scriv.dat");
  const fs::path dropFile = dir.path() / "DOOR.SYS";
  ASSERT_EQ(chown(dropFile.c_str(), 0, board), 0);
  fs::permissions(dropFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write);
  // Two posts are kept, so that no pause holds the board.
  dir.Write("svcfg.cfg", "0\r\n9\r\n10\r\n12\r\n11\r\n2\r\n");

  const std::vector<std::pair<std::string, DoorUser>> callers = {
      {"Node One", *first}, {"Node Two", *second}, {"Node One Again", *first}};
  for (const auto& [name, user] : callers) {
    const CallerVisit visit = Call(name, true, RunningAs(user));
    EXPECT_TRUE(visit.asked) << name << ": " << visit.errors;
    EXPECT_EQ(visit.exitCode, 0) << name << ": " << visit.errors;
  }
  EXPECT_EQ(dir.Read("scriv.dat"), PostOf("Node Two") + PostOf("Node One Again"));
  for (const char* name : {"scriv.dat", "scriv.dat.lck"}) {
    struct stat info {};
    ASSERT_EQ(stat((dir.path() / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_gid, board) << name;
  }
}

TEST_F(BoardFilesOfUsers, ADropFileTheDoorMayReadButNotWriteIsRead) {
  LetOthersReadOnly();
  const CallerVisit visit = Call("Read Only", false, RunningAs(*second));
  EXPECT_TRUE(visit.asked) << visit.errors;
  EXPECT_EQ(visit.exitCode, 0);
  EXPECT_EQ(visit.errors.find("not found"), std::string::npos) << visit.errors;
}

TEST_F(BoardFilesOfUsers, ADirectoryTheDoorMayNotWriteIsAccessDeniedOnTheLockFile) {
  LetOthersReadOnly();
  const CallerVisit visit = Call("Locked Out", true, RunningAs(*second));
  EXPECT_TRUE(visit.asked) << visit.errors;
  EXPECT_EQ(visit.exitCode, 5);
  EXPECT_NE(visit.errors.find("File error 5 (access denied) on "), std::string::npos)
      << visit.errors;
  EXPECT_NE(visit.errors.find("scriv.dat.lck"), std::string::npos) << visit.errors;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

TEST_F(BoardFiles, AFileSizeLimitFailsThePostAsAFullDiskDoes) {
  const std::vector<std::string> before = Entries(dir.path());
  // The old posts fit; with the new one the rewritten file would not.
  DoorOptions limited;
  limited.fileSizeLimit = kOldPosts.size() + 10;
  const CallerVisit visit = Call("Big Poster", true, limited);
  EXPECT_TRUE(visit.asked) << visit.errors;
  EXPECT_EQ(visit.exitCode, 101) << visit.errors;
  EXPECT_NE(visit.errors.find("File error 101 (disk write error)"), std::string::npos)
      << visit.errors;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
  std::vector<std::string> after = Entries(dir.path());
  std::erase(after, "scriv.dat.lck");
  EXPECT_EQ(after, before);
}

struct PlantedLink {
  const char* label;
  const char* name;   // beside scriv.dat
  bool targetExists;  // the link points at a file with content of its own
  std::optional<int> exitCode;
  bool postSaved;
};

void PrintTo(const PlantedLink& planted, std::ostream* os) {
  *os << planted.label;
}

class LinksPlantedBesideThePostFile : public BoardFiles,
                                      public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(LinksPlantedBesideThePostFile, AreNeverFollowed) {
  const PlantedLink planted = GetParam();
  if (planted.targetExists) dir.Write("victim", "not the door's\r\n");
  fs::create_symlink("victim", dir.path() / planted.name);
  const CallerVisit visit = Call("Link Planter", true);
  EXPECT_TRUE(visit.asked) << visit.errors;
  EXPECT_EQ(visit.exitCode, planted.exitCode) << visit.errors;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + (planted.postSaved ? PostOf("Link Planter") : ""));
  EXPECT_FALSE(fs::is_symlink(dir.path() / "scriv.dat"));
  EXPECT_EQ(fs::exists(dir.path() / "victim"), planted.targetExists);
  if (planted.targetExists) {
    EXPECT_EQ(dir.Read("victim"), "not the door's\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinksPlantedBesideThePostFile,
    ::testing::Values(PlantedLink{"AtTheNewFilesName", "scriv.dat.new", true, 0, true},
                      PlantedLink{"AtTheLockFilesNameToAFile", "scriv.dat.lck", true, 5, false},
                      PlantedLink{"AtTheLockFilesNameToNothing", "scriv.dat.lck", false, 5, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace e2e
