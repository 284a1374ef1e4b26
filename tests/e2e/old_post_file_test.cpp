// The old post file is freed after the door has ended: its last close, held as long as the test
// likes, keeps neither the caller's line open nor the door's process alive.
//
// A seccomp filter hands every close() of the door and of what it starts to the test, which lets
// each through at once but for a close of the old post file by a process other than the door:
// that one waits for the test's word.
#include <dirent.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "e2e/board_steps.h"
#include "e2e/syscall_listener.h"

namespace e2e {
namespace {

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> FileOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// A field of /proc/PID/status, such as the thread group (the process) of a thread.
pid_t StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name + ":")) return std::stoi(line.substr(name.size() + 1));
  return -1;
}

// The files a process holds open, by what they are.
std::multiset<FileId> OpenFiles(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  std::multiset<FileId> files;
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::optional<FileId> file = FileOf(fds + entry->d_name);
    files.insert(file.value_or(FileId{0, 0}));
  }
  closedir(dir);
  return files;
}

// Lets the door's closes through, holding the old file's last one by another process.
class CloseGate {
 public:
  CloseGate(int listener, FileId oldFile, pid_t door)
      : listener_(listener), stop_(eventfd(0, EFD_CLOEXEC)), oldFile_(oldFile), door_(door) {
    serving_ = std::thread([this] { Serve(); });
  }
  ~CloseGate() {
    Open();
    eventfd_write(stop_, 1);
    serving_.join();
    close(stop_);
    close(listener_);  // a close still held fails, and its process ends all the same
  }

  struct Held {
    pid_t process;
    std::multiset<FileId> files;  // what it holds open as it closes the old file
    bool heldElsewhere;           // by the door or by the closer's parent as well
  };
  // The held close, once there is one; nothing when no process with the filter is left.
  std::optional<Held> WaitForHeldClose() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ || noneLeft_; });
    if (!held_) return std::nullopt;
    return Held{held_->process, held_->files, held_->elsewhere};
  }
  // Lets the held close through.
  void Open() {
    std::lock_guard lock(mutex_);
    if (held_ && !held_->let) Continue(held_->id);
    if (held_) held_->let = true;
  }
  // Once the held close is through, until every process with the filter has ended.
  void WaitUntilNoneLeft() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return noneLeft_; });
  }

 private:
  struct HeldClose {
    std::uint64_t id;
    pid_t process;
    std::multiset<FileId> files;
    bool elsewhere;
    bool let = false;
  };

  void Serve() {
    for (;;) {
      pollfd watched[] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
      poll(watched, 2, -1);
      if (watched[1].revents != 0) return;
      if (watched[0].revents & POLLIN) {
        Take();
      } else if (watched[0].revents & (POLLHUP | POLLERR)) {
        std::lock_guard lock(mutex_);
        noneLeft_ = true;
        changed_.notify_all();
        return;
      }
    }
  }

  void Take() {
    const std::optional<seccomp_notif> held = NextHeldCall(listener_, 0);
    if (!held) return;
    const seccomp_notif& call = *held;
    const pid_t thread = static_cast<pid_t>(call.pid);
    const std::string fd = "/proc/" + std::to_string(thread) + "/fd/" +
                           std::to_string(static_cast<int>(call.data.args[0]));
    const pid_t process = StatusField(thread, "Tgid");
    std::lock_guard lock(mutex_);
    if (!held_ && process != door_ && FileOf(fd) == oldFile_ &&
        ioctl(listener_, SECCOMP_IOCTL_NOTIF_ID_VALID, &call.id) == 0) {
      held_ = HeldClose{call.id, process, OpenFiles(process), HeldElsewhere(process)};
      changed_.notify_all();
      return;
    }
    Continue(call.id);
  }

  // Whether a close by this process would not be the old file's last.
  bool HeldElsewhere(pid_t closer) const {
    const pid_t parent = StatusField(closer, "PPid");
    return OpenFiles(door_).contains(oldFile_) ||
           (parent != door_ && OpenFiles(parent).contains(oldFile_));
  }

  void Continue(std::uint64_t id) { LetThrough(listener_, id); }

  int listener_;
  int stop_;
  FileId oldFile_;
  pid_t door_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<HeldClose> held_;
  bool noneLeft_ = false;
  std::thread serving_;
};

// Whether the far side of a line has closed it, waiting at most timeoutMs.
bool ClosedByTheFarSide(int fd, int timeoutMs) {
  char bytes[4096];
  for (;;) {
    pollfd line{fd, POLLIN, 0};
    if (poll(&line, 1, timeoutMs) <= 0) return false;
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return got == 0;
  }
}

class OldPostFile : public RemoteCaller {};

TEST_F(OldPostFile, IsFreedByAProcessOfItsOwnThatHoldsNothingOfTheCallersLine) {
  const std::optional<FileId> oldFile = FileOf(dir.path() / "scriv.dat");
  ASSERT_TRUE(oldFile);
  int channel[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0);
  options.lastStep = [end = channel[1]] { SendSyscallListener(end, {SYS_close}); };
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  close(channel[1]);
  const int listener = ReceiveSyscallListener(channel[0]);
  close(channel[0]);
  ASSERT_GE(listener, 0) << "no seccomp listener: " << Errors();
  CloseGate gate(listener, *oldFile, door->pid());

  Transcript seen(caller);
  GoThroughTheBoard(seen, {caller});
  const std::optional<CloseGate::Held> held = gate.WaitForHeldClose();
  ASSERT_TRUE(held) << "the old file was freed by the door itself";
  // While the old file's last close waits: the door has ended, the post is on the disk under
  // the file's name, the caller's line is closed, and the process that frees the file holds
  // nothing else, is the file's last holder and is nothing the door must reap.
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNewPost);
  EXPECT_TRUE(ClosedByTheFarSide(caller, kStepMs));
  EXPECT_EQ(held->files, std::multiset<FileId>{*oldFile});
  EXPECT_FALSE(held->heldElsewhere) << "the close held is not the old file's last";
  EXPECT_NE(StatusField(held->process, "PPid"), door->pid());
  gate.Open();
  gate.WaitUntilNoneLeft();
  close(caller);
}

}  // namespace
}  // namespace e2e
