#include "host/console/console_attach.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/charset/cp437.h"
#include "host/console/console_connection.h"
#include "host/console/door_finder.h"
#include "host/console/shell_screen.h"
#include "host/sysop/sysop_terminal.h"
#include "host/system/host_wait.h"
#include "host/system/print.h"
#include "pc/keyboard.h"

namespace console {

namespace {

constexpr uint32_t kMostBellsAtOnce = 3;

// The door's screen as the console last heard of it.
class MirroredScreen {
 public:
  void Apply(const ScreenUpdate& update) {
    // DecodeScreen accepts only a memory of exactly kBytes, and this copy relies on it.
    std::memcpy(screen_.memory(), update.memory.data(), pc::TextScreen::kBytes);
    screen_.Window(1, 1, pc::TextScreen::kColumns, pc::TextScreen::kRows);
    screen_.GotoXY(update.cursorColumn, update.cursorRow);
    // Bells rung before the console came are not rung again.
    if (seen_)
      for (uint32_t bell = bells_; bell < update.bells && bell < bells_ + kMostBellsAtOnce; ++bell)
        screen_.Write('\a');
    // The door's whole count is kept, not the number rung: from 5 to 12 the loop rings three, and
    // the other four are not owed to the next update.
    bells_ = update.bells;
    seen_ = true;
    cursorHidden_ = update.cursorHidden;
    screen_.Touch();
  }
  const pc::TextScreen& screen() const { return screen_; }
  bool cursorHidden() const { return cursorHidden_; }

 private:
  pc::TextScreen screen_;
  uint32_t bells_ = 0;
  bool seen_ = false;
  bool cursorHidden_ = false;
};

class Console {
 public:
  Console() : terminal_([this](uint8_t code) { Press(code); }) {}

  int Run(ConsoleConnection& door) {
    if (!terminal_.Start()) return Fail("cannot use this terminal (is TERM right?)");
    // The first screen may have come with the welcome.
    AnswerWaitingMessages(door);
    TellSize(door);
    while (!ended_) {
      host::WaitSet set;
      set.Add(STDIN_FILENO, POLLIN);
      set.Add(door.fd(), POLLIN);
      host::WaitOnce(set, -1);
      // A size taken before the keys typed since: a shell reads them at the new size.
      TellSize(door);
      const short keys = set.Ready(STDIN_FILENO);
      if (keys & (POLLHUP | POLLERR)) Leave("");
      // A wait ended without a key may have been a resize, which ncurses tells as a key: the
      // screen is redrawn for the new size at once.
      if (!shellRuns_)
        TakeKeys(door);
      else if (keys & POLLIN)
        TypeIntoShell(door);
      if (set.Ready(door.fd())) TakeDoorMessages(door);
    }
    terminal_.Stop(mirror_.screen());
    if (!farewell_.empty()) host::Print(farewell_ + "\n");
    return exitCode_;
  }

 private:
  void Press(uint8_t code) {
    // Only an ordinary key is Ctrl-]: after a 0 comes a scan code.
    if (code == kLeaveKey && !afterExtended_)
      Leave("The console is closed; the door runs on.");
    else if (!ended_)
      keys_ += static_cast<char>(code);
    // Only a shell asked for is taken: a door's shell messages take this terminal over.
    if (afterExtended_ && code == pc::scan::kAltD) shellAsked_ = true;
    afterExtended_ = code == 0 && !afterExtended_;
  }

  // The door sizes the pty of a shell for this console by it: the part of the console's screen
  // that this terminal shows.
  void TellSize(ConsoleConnection& door) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0) return;
    const ConsoleSize size{std::min<int>(window.ws_col, pc::TextScreen::kColumns),
                           std::min<int>(window.ws_row, pc::TextScreen::kRows)};
    if (size.columns == toldSize_.columns && size.rows == toldSize_.rows) return;
    toldSize_ = size;
    // While the shell runs, keys are not read through ncurses, which so learns of no resize.
    if (shellRuns_) {
      terminal_.Resize(window.ws_col, window.ws_row);
      shell_.Resize(size.rows);
      ShowScreen(shell_.screen(), false);
    }
    if (!door.Send(EncodeSize(size.columns, size.rows))) Lose("the connection to the door is lost");
  }

  void TypeIntoShell(ConsoleConnection& door) {
    char buffer[4096];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return Leave("");
    const std::string typed(buffer, static_cast<std::size_t>(got));
    // The leave key anywhere in the chunk ends the session, and nothing of that chunk reaches the
    // shell.
    if (typed.find(static_cast<char>(kLeaveKey)) != std::string::npos)
      return Leave("The console is closed; the door runs on.");
    if (!door.Send(Encode(Message::kShellInput, typed))) Lose("the connection to the door is lost");
  }

  // ReadKeys hands its codes to Press, which fills keys_. Keys collected before a Ctrl-] in the
  // same read are still sent; later ones are not collected.
  void TakeKeys(ConsoleConnection& door) {
    terminal_.ReadKeys();
    if (!keys_.empty() && !door.Send(Encode(Message::kKeys, keys_)))
      Lose("the connection to the door is lost");
    keys_.clear();
    // A resize asks for the whole screen again.
    terminal_.Draw(mirror_.screen(), mirror_.cursorHidden());
  }

  void TakeDoorMessages(ConsoleConnection& door) {
    if (!door.Receive()) {
      Lose("the connection to the door is lost");
      return;
    }
    AnswerWaitingMessages(door);
  }

  void AnswerWaitingMessages(ConsoleConnection& door) {
    while (!ended_) {
      const std::optional<Frame> frame = door.Next();
      if (!frame) break;
      Answer(*frame);
    }
    // Next gives nothing both for an unfinished message and for a broken stream; only the second
    // ends the session.
    if (door.broken()) Lose("the door sent what no console understands");
  }

  void Answer(const Frame& frame) {
    if (frame.type == Message::kEnd) return Leave(host::Cp437ToUtf8(frame.payload));
    if (frame.type == Message::kNotice && !shellRuns_)
      return terminal_.ShowNotice(host::Cp437ToUtf8(frame.payload));
    if (frame.type == Message::kShellBegins && shellAsked_ && !shellRuns_) {
      shellRuns_ = true;
      shell_.Begin(toldSize_.rows);
      return ShowScreen(shell_.screen(), false);
    }
    if (frame.type == Message::kShellOutput && shellRuns_) {
      shell_.Take(frame.payload);
      return terminal_.Draw(shell_.screen(), false);
    }
    if (frame.type == Message::kShellEnds && shellRuns_) {
      shellAsked_ = shellRuns_ = false;
      return ShowScreen(mirror_.screen(), mirror_.cursorHidden());
    }
    const std::optional<ScreenUpdate> update =
        frame.type == Message::kScreen && !shellRuns_ ? DecodeScreen(frame.payload) : std::nullopt;
    if (!update) return Lose("the door sent what no console understands");
    mirror_.Apply(*update);
    terminal_.Draw(mirror_.screen(), mirror_.cursorHidden());
  }

  // The door's screen or the shell's, whichever this terminal shows from now on.
  void ShowScreen(const pc::TextScreen& screen, bool cursorHidden) {
    terminal_.Switch(screen);
    terminal_.Draw(screen, cursorHidden);
  }

  void Leave(const std::string& farewell) {
    ended_ = true;
    farewell_ = farewell;
  }
  void Lose(const std::string& why) {
    Leave("scrivlet: " + why + ".");
    exitCode_ = 1;
  }
  int Fail(const std::string& why) {
    host::PrintProblem(why);
    return 1;
  }

  MirroredScreen mirror_;
  ShellScreen shell_;
  bool shellRuns_ = false;
  ConsoleSize toldSize_{0, 0};
  host::SysopTerminal terminal_;
  std::string keys_;
  bool afterExtended_ = false;
  bool shellAsked_ = false;
  bool ended_ = false;
  std::string farewell_;
  int exitCode_ = 0;
};

}  // namespace

int AttachConsole(const std::optional<std::string>& target) {
  const ChosenDoor chosen = ChooseDoor(target);
  if (!chosen.problem.empty()) {
    host::PrintProblem(chosen.problem);
    return 1;
  }
  ConsoleConnection door;
  if (const std::string problem = door.Open(chosen.path, Purpose::kAttach); !problem.empty()) {
    host::PrintProblem(problem);
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    host::PrintProblem("--attach needs a terminal on standard input and output");
    return 1;
  }
  Console console;
  return console.Run(door);
}

}  // namespace console
