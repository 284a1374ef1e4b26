#include "host/door_host/linux_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "door/session.h"
#include "host/line/line_test_support.h"
#include "host/start/host_setup.h"
#include "support/caller_screen.h"
#include "support/scoped_variable.h"

namespace host {
namespace {

LineForm Stdio() {
  LineForm form;
  form.kind = LineKind::kStdio;
  form.text = "stdio";
  return form;
}

// Whose the terminal is, for a line on the terminal itself (stdio) and one that is not.
TEST(TerminalOwner, FollowsTheOpenedLineAndItsRate) {
  OpenContext terminal;
  terminal.terminalPresent = true;
  HostLine closed(Stdio(), "SCRIVLET_COM1", terminal);
  EXPECT_EQ(DecideTerminalOwner(nullptr, false), std::nullopt);
  // A local session by the drop file: the board may run it with its caller on the terminal.
  EXPECT_EQ(DecideTerminalOwner(nullptr, true), TerminalOwner::kSysopOrCaller);

  HostLine localRate(Stdio(), "SCRIVLET_COM1", terminal);
  localRate.Open();
  ASSERT_TRUE(localRate.awaitingTerminal());
  EXPECT_EQ(DecideTerminalOwner(&localRate, false), TerminalOwner::kSysopOrCaller);

  HostLine caller(Stdio(), "SCRIVLET_COM1", terminal);
  caller.Open();
  caller.SetRate(38400);
  EXPECT_EQ(DecideTerminalOwner(&caller, false), TerminalOwner::kCaller);
  EXPECT_EQ(DecideTerminalOwner(&caller, true), TerminalOwner::kCaller);
}

TEST(TerminalOwner, ALineBesideTheTerminalLeavesItToTheSysop) {
  OpenContext terminal;
  terminal.terminalPresent = true;
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  LineForm socketForm;
  socketForm.kind = LineKind::kFd;
  socketForm.fd = fds[0];
  HostLine line(socketForm, "SCRIVLET_COM1", terminal);
  line.Open();
  line.SetRate(2400);
  EXPECT_EQ(DecideTerminalOwner(&line, false), TerminalOwner::kSysop);
  line.Finish(0);
  close(fds[0]);
  close(fds[1]);
}

// Standard error captured in a pipe for the length of a test.
class CapturedStandardError {
 public:
  CapturedStandardError() {
    pipe2(pipe_, O_CLOEXEC);
    saved_ = dup(STDERR_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
  }
  ~CapturedStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::string Text() const { return ReadAvailable(pipe_[0], 0); }

 private:
  int pipe_[2];
  int saved_;
};

class HostWithLine : public ::testing::Test {
 protected:
  HostWithLine() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    LineForm form;
    form.kind = LineKind::kFd;
    form.fd = fds_[0];
    form.text = "fd:" + std::to_string(fds_[0]);
    line_ = std::make_unique<HostLine>(form, "SCRIVLET_COM1", linuxHost_.openContext());
    machine_.ConnectCom(1, line_.get());
    linuxHost_.Attach(machine_, {line_.get()});
    pc::Machine::MakeCurrent(&machine_);
    line_->Open();
  }
  ~HostWithLine() override {
    line_->Finish(0);
    pc::Machine::MakeCurrent(nullptr);
    close(fds_[0]);
    close(fds_[1]);
  }
  int64_t MsToIdle(int64_t forMs) {
    const auto start = std::chrono::steady_clock::now();
    linuxHost_.Idle(linuxHost_.NowMs() + forMs);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  }

  LinuxHost linuxHost_{false};
  pc::Machine machine_{linuxHost_};
  int fds_[2];
  std::unique_ptr<HostLine> line_;
};

TEST_F(HostWithLine, IdleReturnsAsSoonAsTheCallerTypes) {
  WriteAll(fds_[1], "k");
  EXPECT_LT(MsToIdle(5000), 1000);
}

TEST_F(HostWithLine, IdleWaitsForTheNextTickWhenNothingComes) {
  EXPECT_GE(MsToIdle(120), 110);
}

TEST_F(HostWithLine, IdleWritesWhatTheDoorSent) {
  line_->Transmit('?');
  MsToIdle(0);
  EXPECT_EQ(ReadAvailable(fds_[1]), "?");
}

// SIGINT too: killed by it, the door would leave a caller's terminal raw.
class EndingSignal : public HostWithLine, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsTheProgramAtTheNextWaitAndIsTheCause) {
  static int exitProcedureRuns;
  exitProcedureRuns = 0;
  machine_.exitProcedures.push_back([] { ++exitProcedureRuns; });
  std::raise(GetParam());
  int exitCode = -1;
  try {
    linuxHost_.ServeWithoutWaiting();
  } catch (const pc::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(exitProcedureRuns, 1);
  EXPECT_EQ(linuxHost_.FindEndCause(), GetParam() == SIGINT ? "SIGINT" : "SIGTERM");
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, EndingSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string("Sig") + sigabbrev_np(info.param);
                         });

// No terminal shows the hang-up (the board sent SIGHUP): it is the caller's, and ends the door
// at once rather than at the next wait's carrier test.
TEST_F(HostWithLine, HangupSignalThatNoTerminalShowsEndsTheProgram) {
  std::raise(SIGHUP);
  EXPECT_THROW(
      {
        try {
          linuxHost_.ServeWithoutWaiting();
        } catch (const pc::ProgramEnd& end) {
          EXPECT_EQ(end.exitCode, 0);
          throw;
        }
      },
      pc::ProgramEnd);
  EXPECT_EQ(linuxHost_.FindEndCause(), "hang-up");
}

TEST_F(HostWithLine, EndCauseIsALostLineOnceTheCallerHangsUp) {
  EXPECT_EQ(linuxHost_.FindEndCause(), "");
  close(fds_[1]);
  fds_[1] = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(linuxHost_.FindEndCause(), "lost carrier");
}

// The caller's first screen goes out at the door's first wait; the consoles' socket is made
// only then, so that the screen does not wait for it.
TEST_F(HostWithLine, TheConsoleSocketComesUpAtTheFirstWaitAfterTheCallerIsKnown) {
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-run-XXXXXX").string();
  const std::filesystem::path runDir = mkdtemp(pattern.data());
  ScopedVariable runDirectory("SCRIVLET_RUN_DIR", runDir.c_str());
  const std::filesystem::path socketPath = runDir / "node1";
  const DoorSession otherTests = std::exchange(session, DoorSession{});
  MsToIdle(0);
  EXPECT_FALSE(std::filesystem::exists(socketPath)) << "no caller is known yet";
  session.userName = "Test Caller";
  linuxHost_.ServeWithoutWaiting();
  EXPECT_FALSE(std::filesystem::exists(socketPath)) << "a key check is no wait";
  MsToIdle(0);
  EXPECT_TRUE(std::filesystem::exists(socketPath));
  session = otherTests;
  std::filesystem::remove_all(runDir);
}

TEST_F(HostWithLine, SysopMessagesGoToStandardErrorWithoutBells) {
  CapturedStandardError captured;
  linuxHost_.SysopMessage("\a\a\xFE ERROR: Unable to open file 'x.cfg'!");
  EXPECT_EQ(captured.Text(), "\u25A0 ERROR: Unable to open file 'x.cfg'!\n");
}

TEST_F(HostWithLine, SysopMessagesStayOffTheCallersLine) {
  const int savedError = dup(STDERR_FILENO);
  dup2(fds_[0], STDERR_FILENO);
  linuxHost_.SysopMessage("\xFE not for the caller");
  dup2(savedError, STDERR_FILENO);
  close(savedError);
  EXPECT_EQ(ReadAvailable(fds_[1]), "");
}

// A pty of 80 x 25 as the door's standard input and output for the length of a test: the
// sysop's terminal, whose drawing is read from the pty's other side.
class TerminalOnAPty {
 public:
  TerminalOnAPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::fflush(stdout);
    savedInput_ = dup(STDIN_FILENO);
    savedOutput_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
  }
  ~TerminalOnAPty() {
    std::fflush(stdout);
    dup2(savedInput_, STDIN_FILENO);
    dup2(savedOutput_, STDOUT_FILENO);
    for (const int fd : {savedInput_, savedOutput_, slave_, master_})
      close(fd);
    std::setlocale(LC_ALL, locale_.c_str());
  }
  TerminalOnAPty(const TerminalOnAPty&) = delete;
  TerminalOnAPty& operator=(const TerminalOnAPty&) = delete;

  // What the terminal shows of all that was drawn so far.
  std::string Shown() {
    std::fflush(stdout);
    drawn_.Feed(ReadAvailable(master_));
    std::string rows;
    for (int row = 1; row <= CallerScreen::kDefaultRows; ++row)
      rows += drawn_.RowText(row) + "\n";
    return rows;
  }

 private:
  ScopedVariable term_{"TERM", "xterm-256color"};
  std::string locale_ = std::setlocale(LC_ALL, nullptr);
  int master_ = -1, slave_ = -1, savedInput_ = -1, savedOutput_ = -1;
  CallerScreen drawn_{CallerScreen::Charset::kUtf8};
};

// A local session by the drop file whose first wait is a pause (the door ends with a message):
// the pause gives the terminal to the sysop and shows what the door wrote before it.
TEST(HostOnATerminal, APauseShowsTheSysopTheScreen) {
  std::string shown;
  TerminalOwner owner = TerminalOwner::kNone;
  {  // the checks come after the terminal is the test's own again
    TerminalOnAPty terminal;
    LinuxHost linuxHost(false);
    pc::Machine machine(linuxHost);
    linuxHost.Attach(machine, {});
    pc::Machine::MakeCurrent(&machine);
    machine.screen.Write("Sorry, your time has expired!");
    linuxHost.Pause(0);
    shown = terminal.Shown();
    owner = linuxHost.owner();
    linuxHost.Finish(0, "");
    pc::Machine::MakeCurrent(nullptr);
  }
  EXPECT_EQ(owner, TerminalOwner::kSysopOrCaller);
  EXPECT_NE(shown.find("Sorry, your time has expired!"), std::string::npos) << shown;
}

TEST(DoorEnvironment, ComspecIsComspecElseShellElseBinSh) {
  const char* comspec = std::getenv("COMSPEC");
  const char* shell = std::getenv("SHELL");
  const std::string savedComspec = comspec ? comspec : "";
  const std::string savedShell = shell ? shell : "";

  setenv("COMSPEC", "/usr/bin/dash", 1);
  setenv("SHELL", "/bin/bash", 1);
  EXPECT_EQ(DoorEnvironment()["COMSPEC"], "/usr/bin/dash");
  unsetenv("COMSPEC");
  EXPECT_EQ(DoorEnvironment()["COMSPEC"], "/bin/bash");
  unsetenv("SHELL");
  EXPECT_EQ(DoorEnvironment()["COMSPEC"], "/bin/sh");

  if (comspec) setenv("COMSPEC", savedComspec.c_str(), 1);
  if (shell) setenv("SHELL", savedShell.c_str(), 1);
}

}  // namespace
}  // namespace host
