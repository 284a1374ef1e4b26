#include "server/door_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

extern char** environ;

namespace server {

namespace {

// The door's own program, whichever file it was started from; still the same program once a
// newer one has replaced the file.
constexpr const char* kOwnProgram = "/proc/self/exe";

// The caller is on standard input and output: a COM1 set for the server must not move them.
std::vector<std::string> DoorEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with("SCRIVLET_COM1=")) environment.emplace_back(*entry);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

DoorChild::DoorChild(int connection, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, connection, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, connection, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: a Ctrl-C on the server's terminal reaches the server, which tells
  // each door to end.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = {"scrivlet"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = DoorEnvironment();
  pid_t child = -1;
  const int failed = posix_spawn(&child, kOwnProgram, &actions, &attributes, Pointers(words).data(),
                                 Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    error_ = std::string("cannot start the door: ") + std::strerror(failed);
    return;
  }
  errors_ = pipeEnds[0];
  fcntl(errors_, F_SETFL, fcntl(errors_, F_GETFL) | O_NONBLOCK);
  watch_ = std::make_unique<host::ChildWatch>(child);
}

DoorChild::~DoorChild() {
  if (errors_ >= 0) close(errors_);
}

void DoorChild::AddWait(host::WaitSet& set) const {
  if (watch_) watch_->AddWait(set);
  set.Add(errors_, POLLIN);
}

std::vector<std::string> DoorChild::TakeLines(bool atEnd) {
  char bytes[4096];
  ssize_t got;
  while ((got = read(errors_, bytes, sizeof bytes)) > 0)
    partial_.append(bytes, static_cast<std::size_t>(got));
  std::vector<std::string> lines;
  std::size_t newline;
  while ((newline = partial_.find('\n')) != std::string::npos) {
    lines.push_back(partial_.substr(0, newline));
    partial_.erase(0, newline + 1);
  }
  // A door that writes no line end is cut into lines all the same, so that it holds no more.
  if (partial_.size() >= sizeof bytes) atEnd = true;
  if (atEnd && !partial_.empty()) lines.push_back(std::move(partial_));
  if (atEnd) partial_.clear();
  return lines;
}

void DoorChild::Signal(int signal) const {
  if (watch_ && !watch_->Ended()) kill(watch_->child(), signal);
}

}  // namespace server
