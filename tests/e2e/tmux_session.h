#pragma once
// A terminal for the sysop in tests: a tmux server of its own running one command, whose screen
// can be read and whose keys can be pressed. The server and the pane's programs end with the
// test, also when the test program dies first.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "e2e/door_process.h"
#include "e2e/process_guard.h"

namespace e2e {

class TmuxSession {
 public:
  TmuxSession(const std::string& directory, const std::string& command, int columns, int rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's names ("F6", "Home", "M-d", "Enter") or literal text.
  void Keys(const std::string& keys);
  void Text(const std::string& text);
  // Presses keys (one tmux call) while the command is held still, then lets it go on and waits
  // until it has read them all from its terminal: false if it does not in time.
  bool KeysTheCommandReads(const std::string& keys, int timeoutMs = 5000);
  std::string Screen();
  // The screen with the lines scrolled off its top (tmux may resize a new pane, which pushes
  // its first rows off).
  std::string ScreenAndHistory();
  bool WaitForScreen(const std::string& text, int timeoutMs = 5000);
  // The title the pane's program gave its terminal.
  std::string PaneTitle();
  void Resize(int columns, int rows);
  // The command's process, to send it signals.
  int Pid();
  // The command's exit code once it has ended.
  std::optional<int> WaitForEnd(int timeoutMs = 5000);
  int ServerPid() const { return serverPid_; }
  // The pane's first process, the leader of the pane's process group.
  int PanePid() const { return panePid_; }

 private:
  std::string Tmux(const std::string& arguments);

  int Number(const std::string& format);

  std::string socket_;
  std::string statusFile_;  // the command's exit code, written by the pane's shell
  int serverPid_ = -1;
  int panePid_ = -1;
  std::unique_ptr<ProcessGuard> guard_;
};

// What the door is given besides the board's usual files.
struct BoardSetup {
  int minutesLeft = 60;
  bool callerHasAnsi = true;
  std::string posts = kBoardPosts;
  std::string environment;  // words such as "COMSPEC=/bin/sh " before the door's command
};

// The board's files, the door at the sysop's terminal and its caller on a listen: line.
struct SysopAndCaller {
  explicit SysopAndCaller(const BoardSetup& setup = {});
  ~SysopAndCaller();
  // The sysop opens split-screen chat with F10 once the caller has the post question: a failure
  // with the caller's text when either does not show.
  ::testing::AssertionResult OpenChatAtThePostQuestion();

  ScratchDir dir;
  FreePort port;
  std::optional<TmuxSession> terminal;
  int caller = -1;
  std::optional<Transcript> seen;
};

}  // namespace e2e
