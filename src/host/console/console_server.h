#pragma once
// The door's side of its sysop consoles: a Unix socket in the run directory, each console's
// peer checked, the screen sent as it changes and the console's keys taken as the sysop's.
// Nothing here blocks: a console that cannot keep up gets the newest screen once it has taken
// the last one, and one that takes nothing for kStallLimitMs is dropped.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/console/console_protocol.h"
#include "host/console/console_shell.h"
#include "host/system/host_wait.h"
#include "pc/text_screen.h"

namespace console {

class ConsoleServer {
 public:
  static constexpr int64_t kStallLimitMs = 5000;
  static constexpr int64_t kUpdateIntervalMs = 40;
  static constexpr int kEndFlushMs = 500;
  // Consoles kept at once, greeted or not; one more is refused with a message.
  static constexpr std::size_t kMostConsoles = 16;

  using PressKey = std::function<void(uint8_t)>;
  using Facts = std::function<DoorFacts()>;

  ConsoleServer() = default;
  ~ConsoleServer();
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // Listens as node<N>, or node<N>-<pid> when a live door holds that name; the sockets of gone
  // doors are removed first. The text of what stands in the way, empty when it listens.
  std::string Start(int node);
  bool listening() const { return listenFd_ >= 0; }
  const std::string& path() const { return path_; }

  void AddWaits(host::WaitSet& set) const;
  // How long a wait may last before the server has work of its own (a console that takes
  // nothing is dropped once it has stalled for kStallLimitMs); nullopt: none to come.
  std::optional<int64_t> MsUntilDue() const;
  // Takes new consoles and their keys, and sends what is due. evenIfRecent: the door waits, so
  // a change goes out now rather than with the next frame. waited: what the host's wait found
  // ready, or null between waits.
  void Serve(const pc::TextScreen& screen, bool cursorHidden, bool evenIfRecent,
             const PressKey& press, const Facts& facts, const host::WaitSet* waited);
  // A console pressed Alt+D: the door's next shell is that console's.
  bool ShellAsked() const;
  // Runs the shell on a pty for the console that asked; false when it could not be run. The
  // other consoles' keys are dropped meanwhile, and those consoles told so.
  bool RunShell(const host::ProgramCall& call, const Facts& facts);
  // The last screen and why the door ends to every console, then the socket goes.
  void Finish(const pc::TextScreen& screen, bool cursorHidden, const std::string& reason);

 private:
  struct Console {
    int id = 0;
    int fd = -1;
    ConsoleSize size;
    bool afterExtended = false;
    FrameReader reader;
    std::string out;
    bool attached = false;
    bool closeWhenSent = false;
    bool closed = false;
    bool screenSent = false;
    bool toldOfShell = false;
    uint64_t sentVersion = 0;
    bool sentCursorHidden = false;
    int64_t sentAtMs = 0;
    int64_t waitingSinceMs = 0;
  };

  bool Listen(const std::string& directory, const std::string& path);
  void Accept();
  void Read(Console& console, const PressKey& press, const Facts& facts);
  void Answer(Console& console, const Frame& frame, const PressKey& press, const Facts& facts);
  void Greet(Console& console, const std::string& payload, const Facts& facts);
  void Press(Console& console, const std::string& codes, const PressKey& press);
  void Update(Console& console, const pc::TextScreen& screen, bool cursorHidden, bool evenIfRecent);
  void Write(Console& console);
  void Queue(Console& console, const std::string& message);
  void DropClosed();
  static void AddWait(host::WaitSet& set, const Console& console);
  OtherConsoles OthersWhileShellRuns(const Facts& facts);
  void TellShellRuns(Console& console);
  int AttachedCount() const;
  void RemoveSocket();

  // Between waits the socket is looked at once a frame: a busy door still lets a console in.
  bool ConsoleComing(const host::WaitSet* waited);
  static bool ConsoleSent(const Console& console, const host::WaitSet* waited);

  int listenFd_ = -1;
  int64_t listenerLookedAtMs_ = 0;
  std::string directory_;
  std::string path_;
  int nameLock_ = -1;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  std::vector<Console> consoles_;
  int nextId_ = 1;
  int shellAsker_ = 0;
  int shellConsole_ = 0;  // whose shell runs
  bool serving_ = false;
};

}  // namespace console
