#pragma once
// The real door binary in a scratch directory, with its standard descriptors and environment set
// by the test, bounded in time and killed with its process group when the test ends.
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The posts of the board that WriteBoard writes.
inline const std::string kBoardPosts =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n";

// A working directory with the door's files; removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Makes the directories the name passes through.
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  // door.cfg (GAP, drop files here), svcfg.cfg and a post file of two posts.
  void WriteBoard() const;
  // DOOR.SYS for a caller on COM1 at the given rate.
  void WriteDoorSys(const std::string& name, int rate, int securityLevel, int minutesLeft = 60,
                    bool ansi = true) const;

 private:
  std::filesystem::path path_;
};

// A user the door runs as instead of the test's own (which must be root to switch).
struct DoorUser {
  uid_t uid;
  gid_t gid;                  // the user's own group
  std::vector<gid_t> groups;  // further groups, such as the board's shared one
  mode_t fileModeMask = 022;  // the usual umask of a system user
};

struct DoorOptions {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // set on top of the test's own
  std::filesystem::path directory;
  int standardInput = -1;   // -1: /dev/null
  int standardOutput = -1;  // -1: /dev/null
  int standardError = -1;   // -1: /dev/null
  int passOn = -1;          // a descriptor the door gets as fd 3
  std::optional<DoorUser> user;
  std::optional<rlim_t> fileSizeLimit;  // bytes that no file the door writes may grow beyond
  // Standard input, a terminal, becomes the door's controlling terminal: its hang-up sends
  // SIGHUP.
  bool controllingTerminal = false;
  // Runs in the door's process once its standard descriptors are set, before the others are
  // closed and the door is started.
  std::function<void()> lastStep;
};

// The door on the board's files in dir, with its caller on a listen: line (telnet or not).
DoorOptions OnListenLine(const ScratchDir& dir, int port, bool telnet = false);
// The door on the board's files in dir, with its caller on a socket it gets as descriptor 3.
DoorOptions OnPassedSocket(const ScratchDir& dir, int socket);
// The shell command that starts it so, for a terminal.
std::string ListenLineCommand(int port);
// What a door's environment needs to preload a library of the tests: a door built with the
// sanitizers then lets their runtime come after it.
std::map<std::string, std::string> PreloadingEnvironment(const std::string& library);

class DoorProcess {
 public:
  explicit DoorProcess(const DoorOptions& options);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // The exit code, or nullopt when it did not end in time (it is killed then).
  std::optional<int> Wait(int timeoutMs);
  // Holds the door still while act runs: what act does to the caller's line is all there
  // before the door looks at the line again, however busy the machine.
  void WhileStopped(const std::function<void()>& act);
  // Until the door has stopped itself (or ended).
  void WaitUntilStopped();
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  bool ended_ = false;
};

// Reads a descriptor into a transcript until a text shows up or the time is over.
class Transcript {
 public:
  // telnet: read as a telnet client reads, the door's commands apart from its text (a reply can
  // come amid a word).
  explicit Transcript(int fd, bool telnet = false) : fd_(fd), telnet_(telnet) {}
  bool WaitFor(const std::string& text, int timeoutMs = 5000);
  // A command of the door's, such as "\xFF\xFB\x01" (WILL ECHO), on a telnet client's transcript.
  bool WaitForCommand(const std::string& command, int timeoutMs = 5000);
  // Everything until the far side closes or timeoutMs of quiet.
  void ReadToEnd(int timeoutMs = 2000);
  const std::string& text() const { return text_; }

 private:
  bool ReadSome(int timeoutMs);
  void TakeTelnet(char byte);
  bool WaitIn(const std::string& read, std::size_t& searchedUpTo, const std::string& wanted,
              int timeoutMs);

  int fd_;
  bool telnet_;
  std::string text_;
  std::size_t searchedUpTo_ = 0;
  std::string commands_;
  std::size_t commandsSearchedUpTo_ = 0;
  enum class Telnet { kData, kCommand, kOption } telnetState_ = Telnet::kData;
};

void Send(int fd, const std::string& bytes);
// What a shell command writes on its standard output.
std::string CommandOutput(const std::string& command);
// A socket listening on 127.0.0.1, on a port the kernel chose.
int ListenOnLoopback(int& port);
// A free TCP port on 127.0.0.1, held until the object goes: no other test (of this program or
// another) takes it in the meantime, and the door still binds and listens beside the hold, whose
// socket never listens. Once a caller has connected, the door has the port.
class FreePort {
 public:
  FreePort();
  ~FreePort();
  FreePort(const FreePort&) = delete;
  FreePort& operator=(const FreePort&) = delete;

  int number() const { return number_; }

 private:
  int hold_ = -1;
  int number_ = 0;
};
// Waits until the far end of a connection on 127.0.0.1 has read all that was sent on fd: false
// if it does not in time.
bool WaitUntilAllRead(int fd, int timeoutMs = 10000);
// A socket connected to 127.0.0.1:port, retried while the door starts to listen.
int ConnectTo(int port, int timeoutMs = 5000);

}  // namespace e2e
