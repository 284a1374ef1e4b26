// Two boards on loopback joined by Debian's own tosser (crashmail) and mailer (binkd): a post
// saved on one board reaches the other board's callers, and back, many posts each way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* command) {
  return std::system(("command -v " + std::string(command) +
                      " >/dev/null 2>&1 || test -x /usr/sbin/" + command)
                         .c_str()) == 0;
}

std::string Binkd() {
  return fs::exists("/usr/sbin/binkd") ? "/usr/sbin/binkd" : "binkd";
}

// One board of the network: crashmail's and binkd's settings, its JAM base of the echo, and the
// door's directory with a wall.cfg that hands posts to crashmail as packets.
struct Board {
  std::string name;
  int node = 0;
  fs::path root;
  int port = 0;

  fs::path Door() const { return root / "door"; }
  std::string Address() const { return "21:1/" + std::to_string(node); }

  void Write(const Board& other) const {
    for (const char* dir : {"in", "out", "pkt", "tmp", "toss", "msgs", "tmpin", "door"})
      fs::create_directories(root / dir);
    const std::string r = root.string();
    std::ofstream(root / "crashmail.prefs")
        << "SYSOP \"Sysop\"\nLOGFILE \"" << r << "/crashmail.log\"\nLOGLEVEL 3\n"
        << "DUPEFILE \"" << r << "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 21\n"
        << "INBOUND \"" << r << "/in\"\nOUTBOUND \"" << r << "/out\"\nTEMPDIR \"" << r
        << "/tmp\"\nCREATEPKTDIR \"" << r << "/tmp\"\nPACKETDIR \"" << r << "/pkt\"\n"
        << "STATSFILE \"" << r << "/crashmail.stats\"\n"
        << "AKA " << Address() << ".0\nDOMAIN \"fidonet\"\n"
        << "NODE " << other.Address() << ".0 \"\" \"pw\" PACKNETMAIL\n"
        << "NETMAIL \"NETMAIL\" " << Address() << ".0 JAM \"" << r << "/msgs/netmail\"\n"
        << "AREA \"BAD\" " << Address() << ".0 JAM \"" << r << "/msgs/bad\"\n"
        << "AREA \"FSX_DAT\" " << Address() << ".0 JAM \"" << r << "/msgs/fsx_dat\"\n"
        << "EXPORT " << other.Address() << ".0\n";
    std::ofstream(root / "binkd.cfg")
        << "domain fidonet " << r << "/out 21\naddress " << Address() << "@fidonet\n"
        << "sysname \"" << name << "\"\nsysop \"Sysop\"\nlocation \"Here\"\n"
        << "nodeinfo 9600,TCP,BINKP\ninbound " << r << "/in\ninbound-nonsecure " << r
        << "/in\ntemp-inbound " << r << "/tmpin\npid-file " << r << "/binkd.pid\nlog " << r
        << "/binkd.log\niport " << port << "\nlisten 127.0.0.1\n"
        << "node " << other.Address() << "@fidonet 127.0.0.1:" << other.port << " pw -\n";
    std::ofstream(Door() / "wall.cfg")
        << "address = " << Address() << ".1\njam = " << r << "/msgs/fsx_dat\noutbound = " << r
        << "/toss\nuplink = " << Address() << "\n";
  }

  int Crashmail(const std::string& words) const {
    return std::system(("crashmail SETTINGS '" + (root / "crashmail.prefs").string() + "' " +
                        words + " >>'" + (root / "crashmail.out").string() + "' 2>&1")
                           .c_str());
  }
};

class WallNetwork : public RemoteCaller {
 protected:
  WallNetwork() {
    root_ = dir.path() / "network";
    a_ = {"Board A", 100, root_ / "a", aPort_.number()};
    b_ = {"Board B", 200, root_ / "b", bPort_.number()};
    a_.Write(b_);
    b_.Write(a_);
    dir.WriteDoorSys("Night Owl", 38400, 20);
    for (const Board* board : {&a_, &b_}) {
      for (const char* file : {"door.cfg", "svcfg.cfg", "DOOR.SYS"})
        fs::copy_file(dir.path() / file, board->Door() / file);
      std::string config = dir.Read("door.cfg");
      const std::size_t fourth = NthLineStart(config, 3);
      config.replace(fourth, config.find("\r\n", fourth) - fourth, board->name);
      std::ofstream(board->Door() / "door.cfg", std::ios::binary | std::ios::trunc) << config;
    }
  }
  ~WallNetwork() override {
    for (const pid_t server : servers_)
      if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
      }
  }

  static std::size_t NthLineStart(const std::string& text, int lines) {
    std::size_t at = 0;
    for (int n = 0; n < lines; ++n)
      at = text.find('\n', at) + 1;
    return at;
  }

  // binkd serving board until the test ends; it is there once it takes a connection.
  pid_t StartServer(const Board& board) {
    const pid_t server = fork();
    if (server == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execl(Binkd().c_str(), "binkd", "-s", "-q", (board.root / "binkd.cfg").c_str(), nullptr);
      _exit(127);
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const int probe = ConnectTo(board.port);
      if (probe >= 0) {
        close(probe);
        break;
      }
      int status = 0;
      if (waitpid(server, &status, WNOHANG) == server) return -1;
    }
    return server;
  }

  // Posts in the board's file.
  static int PostsOn(const Board& board) {
    std::ifstream file(board.Door() / "scriv.dat", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    int lines = 0;
    for (char ch : content)
      lines += ch == '\n';
    return lines / 3;
  }

  // Through the board's pauses (one after every third post) to the post question.
  static void GoToThePostQuestion(const Board& board, Transcript& seen, int caller) {
    for (int pause = 0; pause < PostsOn(board) / 3; ++pause) {
      ASSERT_TRUE(seen.WaitFor("- Press any Key -", kStepMs)) << seen.text();
      Send(caller, " ");
    }
    ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  }

  static std::string PostFileOf(const Board& board) {
    std::ifstream file(board.Door() / "scriv.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // What the board's next caller sees of the board.
  std::string BoardSeenOn(const Board& board) {
    options.directory = board.Door();
    options.arguments = {"door.cfg"};
    int caller = -1;
    auto door = StartWithCallerOnASocket(caller);
    Transcript seen(caller);
    GoToThePostQuestion(board, seen, caller);
    Send(caller, "n");
    EXPECT_EQ(door->Wait(kStepMs), 0);
    close(caller);
    return seen.text();
  }

  // A caller on board's door saves a post of two lines.
  void PostOn(const Board& board, const std::string& first) {
    options.directory = board.Door();
    options.arguments = {"door.cfg"};
    options.standardError = -1;
    int caller = -1;
    auto door = StartWithCallerOnASocket(caller);
    Transcript seen(caller);
    GoToThePostQuestion(board, seen, caller);
    Send(caller, "y");
    ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
    Send(caller, first + "\rfrom " + board.name + "\r");
    ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
    Send(caller, "y");
    EXPECT_EQ(door->Wait(kStepMs), 0);
    close(caller);
  }

  // The board's event: crashmail tosses the door's packets (into the base and out to the other
  // board), binkd sends them, the other board tosses what came and its door syncs.
  void Carry(const Board& from, const Board& to) {
    ASSERT_EQ(from.Crashmail("TOSSDIR '" + (from.root / "toss").string() + "' NOSECURITY"), 0);
    ASSERT_EQ(std::system((Binkd() + " -p -q -P " + to.Address() + " '" +
                           (from.root / "binkd.cfg").string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(to.Crashmail("TOSS"), 0);
    options.directory = to.Door();
    options.arguments = {"--wall-sync", "door.cfg"};
    auto sync = Start();
    EXPECT_EQ(sync->Wait(kStepMs), 0);
  }

  fs::path root_;
  FreePort aPort_, bPort_;  // held until each board's mailer listens
  Board a_, b_;
  std::vector<pid_t> servers_;
};

TEST_F(WallNetwork, PostsGoFromBoardToBoardThroughCrashmailAndBinkd) {
  if (!Installed("crashmail") || !Installed("binkd")) GTEST_SKIP() << "crashmail or binkd missing";
  servers_ = {StartServer(a_), StartServer(b_)};
  ASSERT_GT(servers_[0], 0);
  ASSERT_GT(servers_[1], 0);
  for (int round = 1; round <= 2; ++round) {
    for (int n = 1; n <= 3; ++n)
      PostOn(a_, "A" + std::to_string(round) + std::to_string(n));
    Carry(a_, b_);
    for (int n = 1; n <= 3; ++n)
      PostOn(b_, "B" + std::to_string(round) + std::to_string(n));
    Carry(b_, a_);
  }
  // Each board holds its own posts and the other's, each once, in the order they came.
  std::string onA, onB;
  for (int round = 1; round <= 2; ++round) {
    for (const char* board : {"A", "B"})
      for (int n = 1; n <= 3; ++n) {
        const std::string post = std::string(board) + std::to_string(round) + std::to_string(n) +
                                 "\r\nfrom Board " + board + "\r\n";
        const bool fromA = board[0] == 'A';
        onA += (fromA ? "Night Owl\r\n" : "Night Owl (Board B)\r\n") + post;
        onB += (fromA ? "Night Owl (Board A)\r\n" : "Night Owl\r\n") + post;
      }
  }
  EXPECT_EQ(PostFileOf(a_), onA);
  EXPECT_EQ(PostFileOf(b_), onB);
  const std::string seenOnB = BoardSeenOn(b_);
  EXPECT_NE(seenOnB.find("Night Owl (Board A)"), std::string::npos) << seenOnB;
}

}  // namespace
}  // namespace e2e
