// The harness itself: what a test starts ends with the test program, even when that program is
// killed before it could end its doors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "e2e/door_process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// While it lives, the test program adopts the orphans of its descendants, so that it can see
// them end and reap them instead of leaving them to PID 1.
class Adopter {
 public:
  Adopter() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~Adopter() {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ReapEndedChildren();
  }
  Adopter(const Adopter&) = delete;
  Adopter& operator=(const Adopter&) = delete;

 private:
  // The guards and clients that cleaned up end soon after; none is left as a zombie.
  static void ReapEndedChildren() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
      if (reaped < 0) return;
      if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

bool HasEnded(pid_t pid) {
  const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
  if (reaped == pid) return true;
  if (reaped == 0) return false;  // adopted and still running
  return kill(pid, 0) != 0 && errno == ESRCH;
}

bool EndsWithin(pid_t pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!HasEnded(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A stand-in for the test program: a child that starts processes through the harness, tells
// their ids and is then killed. Returns those ids.
std::vector<pid_t> StartInAProgramThatIsKilled(const std::function<std::vector<pid_t>()>& start) {
  int ids[2];
  pipe2(ids, O_CLOEXEC);
  const pid_t program = fork();
  if (program == 0) {
    close(ids[0]);
    const std::vector<pid_t> started = start();
    for (pid_t pid : started)
      write(ids[1], &pid, sizeof pid);
    close(ids[1]);
    for (;;)
      pause();
  }
  close(ids[1]);
  std::vector<pid_t> started;
  pid_t pid;
  while (read(ids[0], &pid, sizeof pid) == sizeof pid)
    started.push_back(pid);
  close(ids[0]);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  return started;
}

void ExpectAllEnd(const std::vector<pid_t>& started) {
  ASSERT_FALSE(started.empty());
  for (pid_t pid : started)
    ASSERT_GT(pid, 0) << "the harness did not start everything";
  for (pid_t pid : started) {
    EXPECT_TRUE(EndsWithin(pid, 5000)) << "process " << pid << " outlived the test program";
    if (!HasEnded(pid)) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      EndsWithin(pid, 5000);
    }
  }
}

TEST(Harness, DoorEndsWhenTheTestProgramIsKilled) {
  Adopter adopter;
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  const FreePort port;
  ExpectAllEnd(StartInAProgramThatIsKilled([&dir, &port] {
    DoorOptions options;
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.environment = {{"SCRIVLET_COM1", "listen:" + std::to_string(port.number())}};
    auto* door = new DoorProcess(options);  // never ended by its program
    return std::vector<pid_t>{door->pid()};
  }));
}

TEST(Harness, TerminalAndItsDoorEndWhenTheTestProgramIsKilled) {
  Adopter adopter;
  ScratchDir dir;
  dir.WriteBoard();
  ExpectAllEnd(StartInAProgramThatIsKilled([&dir] {
    auto* terminal =
        new TmuxSession(dir.path().string(), std::string(SCRIVLET_BINARY) + " door.cfg /L", 80, 25);
    terminal->WaitForScreen("Please enter your name:");
    return std::vector<pid_t>{terminal->ServerPid(), terminal->PanePid()};
  }));
}

}  // namespace
}  // namespace e2e
