#include "host/system/program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/door_process.h"

namespace host {
namespace {

using namespace std::chrono_literals;

struct ProgramCase {
  const char* name;
  std::string path;
  bool started;
};
void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramStart : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramStart, IsReportedAsItWent) {
  e2e::ScratchDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  const std::string path =
      GetParam().path.empty() ? (dir.path() / "not-executable").string() : GetParam().path;
  EXPECT_EQ(RunAndWait(path) != RunOutcome::kNotStarted, GetParam().started);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStart,
                         ::testing::Values(ProgramCase{"Runs", "/bin/true", true},
                                           ProgramCase{"FailsButRan", "/bin/false", true},
                                           ProgramCase{"Missing", "/nonexistent/shell", false},
                                           ProgramCase{"ADirectory", "/tmp", false},
                                           ProgramCase{"NotExecutable", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The system call a thread of this process is blocked in, as /proc tells it: its number and
// first three arguments; nullopt while the thread runs.
struct BlockedCall {
  long number;
  unsigned long arguments[3];
};

std::optional<BlockedCall> CallOfThread(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::string first;
  if (!(file >> first) || first == "running") return std::nullopt;
  BlockedCall call{std::stol(first), {}};
  for (unsigned long& argument : call.arguments) {
    std::string word;
    file >> word;
    argument = std::stoul(word, nullptr, 16);
  }
  return call;
}

bool IsPoll(const BlockedCall& call) {
#ifdef SYS_poll
  if (call.number == SYS_poll) return true;
#endif
  return call.number == SYS_ppoll;
}

// poll's timeout is its third argument, an int; ppoll's a pointer, null for none.
bool WaitsWithoutTimeout(const BlockedCall& call) {
#ifdef SYS_poll
  if (call.number == SYS_poll) return static_cast<int>(call.arguments[2]) == -1;
#endif
  return call.arguments[2] == 0;
}

// Looks until happened() holds, for ten seconds at most: false when it never did.
bool Eventually(const std::function<bool()>& happened) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (; std::chrono::steady_clock::now() < giveUp; std::this_thread::sleep_for(1ms))
    if (happened()) return true;
  return false;
}

// The wait of the thread once it blocks in one; nullopt when it never does.
std::optional<BlockedCall> ItsWait(pid_t thread) {
  std::optional<BlockedCall> call;
  Eventually([&] {
    call = CallOfThread(thread);
    return call && IsPoll(*call);
  });
  return call && IsPoll(*call) ? call : std::nullopt;
}

// The writing end of a fifo once a reader has opened it, or -1: a program that never reads it
// must not hold the test up.
int OpenWhenRead(const std::string& fifo) {
  int fd = -1;
  Eventually([&] {
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0;
  });
  return fd;
}

// A door that waits for its shell wakes for nothing until the shell ends.
TEST(ProgramRun, WaitsForTheProgramWithoutATimer) {
  e2e::ScratchDir dir;
  const std::string gate = (dir.path() / "gate").string();
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  dir.Write("program", "#!/bin/sh\nread word < " + gate + "\n");
  std::filesystem::permissions(dir.path() / "program", std::filesystem::perms::owner_all);
  std::atomic<pid_t> runner{0};
  RunOutcome outcome = RunOutcome::kNotStarted;
  std::thread run([&] {
    runner = static_cast<pid_t>(syscall(SYS_gettid));
    outcome = RunAndWait((dir.path() / "program").string());
  });
  while (runner == 0)
    std::this_thread::yield();
  const std::optional<BlockedCall> wait = ItsWait(runner);
  // A line through the gate ends the program.
  const int opened = OpenWhenRead(gate);
  [[maybe_unused]] const ssize_t written = write(opened, "go\n", 3);
  if (opened >= 0) close(opened);
  run.join();
  ASSERT_TRUE(wait.has_value());
  EXPECT_TRUE(WaitsWithoutTimeout(*wait));
  EXPECT_EQ(outcome, RunOutcome::kEnded);
}

// A kernel without pidfds, as seccomp makes one for this process and its children.
void DenyPidfds() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// SIGCHLD through the signal pipe: the end is seen all the same.
TEST(ProgramRun, EndsWhereTheKernelGivesNoPidfd) {
  const pid_t tester = fork();
  if (tester == 0) {
    alarm(10);  // a wait that never sees the end fails the test instead of holding it up
    DenyPidfds();
    _exit(RunAndWait(ProgramCall("/bin/true")) == RunOutcome::kEnded ? 0 : 1);
  }
  int status = 0;
  waitpid(tester, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The door goes on once the program has done its work and ended.
TEST(ProgramRun, TheProgramDoesItsWorkBeforeTheDoorGoesOn) {
  e2e::ScratchDir dir;
  const std::filesystem::path done = dir.path() / "done";
  dir.Write("program", "#!/bin/sh\nsleep 0.2\necho worked > '" + done.string() + "'\n");
  chmod((dir.path() / "program").c_str(), 0755);
  EXPECT_EQ(RunAndWait((dir.path() / "program").string()), RunOutcome::kEnded);
  EXPECT_EQ(dir.Read("done"), "worked\n");
}

// The command tail reaches the program as its arguments, word by word, with no shell between.
TEST(ProgramRun, TheCommandTailIsTheProgramsArguments) {
  e2e::ScratchDir dir;
  const std::filesystem::path got = dir.path() / "got";
  dir.Write("program", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + got.string() + "'\n");
  chmod((dir.path() / "program").c_str(), 0755);
  EXPECT_EQ(RunAndWait({(dir.path() / "program").string(), " /c  dir;rm  x "}), RunOutcome::kEnded);
  EXPECT_EQ(dir.Read("got"), "/c|dir;rm|x|");
}

}  // namespace
}  // namespace host
