#include "pc/file_release.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace pc {

namespace {

// Trivially destroyed: a close still running as the program ends may touch it after main.
std::atomic<int> closesRunning{0};

void CloseAndCount(int fd) {
  close(fd);
  closesRunning.fetch_sub(1);
  closesRunning.notify_all();
}

// The thread takes the mask of the thread that starts it.
bool StartClosingThread(int fd) {
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  bool started = true;
  try {
    std::thread(CloseAndCount, fd).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return started;
}

}  // namespace

void CloseInBackground(int fd) {
  closesRunning.fetch_add(1);
  if (!StartClosingThread(fd)) CloseAndCount(fd);
}

void WaitForBackgroundCloses() {
  for (int running = closesRunning.load(); running != 0; running = closesRunning.load())
    closesRunning.wait(running);
}

}  // namespace pc
