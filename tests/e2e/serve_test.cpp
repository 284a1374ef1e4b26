// The door server: scrivlet --serve takes RLogin callers and starts a door for each on a node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"
#include "e2e/rlogin_client.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// Plays RLogin callers against the real server on a loopback port, checking the bytes they get,
// the lines the server logs and the post file in the scratch directory. A test with callers writes
// its files into dir, then calls StartServer, which learns the port from the log, and then Call,
// which needs that port. Handshakes are fields ended by NUL bytes, so they are std::string
// literals: a plain C string would end at its first byte. Log lines also set the pace: several
// tests wait for one before they read the post file or make the next call.
const std::string kBusy = "\0All nodes are busy, please call again later.\r\n"s;

class DoorServer : public testing::Test {
 protected:
  // The pipe is made before any server, so its write end can become the server's standard error.
  // Close-on-exec keeps the two original descriptors out of the programs the test starts.
  DoorServer() {
    dir.WriteBoard();
    dir.Write("door.cfg", kRloginDoorConfig);
    EXPECT_EQ(pipe2(log_, O_CLOEXEC), 0);
  }
  // The server may be gone already, through StopServer, or never started, as in the test of
  // --check; then there is nothing to stop. After StartServer log_[1] is -1, and closing that does
  // nothing.
  ~DoorServer() override {
    for (const int caller : callers_)
      close(caller);
    if (server_) StopServer();
    close(log_[0]);
    close(log_[1]);
  }

  // The server on a port the kernel picks, which its first log line names.
  void StartServer(const std::vector<std::string>& options = {}) {
    DoorOptions door;
    door.arguments = {"--serve", "--listen", "127.0.0.1:0"};
    door.arguments.insert(door.arguments.end(), options.begin(), options.end());
    door.arguments.push_back("door.cfg");
    door.directory = dir.path();
    door.standardError = log_[1];
    server_ = std::make_unique<DoorProcess>(door);
    // With the test's own copy of the write end closed, the log reaches its end once the server
    // and its doors are gone. The -1 keeps the destructor from closing a descriptor that has since
    // been given the same number.
    close(log_[1]);
    log_[1] = -1;
    log.emplace(log_[0]);
    const std::string serving = "serving on 127.0.0.1:";
    ASSERT_TRUE(log->WaitFor(serving, kStepMs)) << log->text();
    ASSERT_TRUE(log->WaitFor(",", kStepMs)) << log->text();
    const std::string& text = log->text();
    const std::size_t at = text.find(serving) + serving.size();
    port = std::stoi(text.substr(at, text.find(',', at) - at));
  }

  // SIGTERM, as systemd stops the service; the server's exit code.
  std::optional<int> StopServer() {
    kill(server_->pid(), SIGTERM);
    // The server has its doors to end as well as itself, so the wait allows three steps' time.
    const std::optional<int> exitCode = server_->Wait(3 * kStepMs);
    // Without a process object the destructor does not stop the server again, and ServerPid may no
    // longer be called.
    server_.reset();
    return exitCode;
  }

  int ServerPid() const { return server_->pid(); }

  // Needs the port StartServer has found. The socket stays in callers_ until the destructor closes
  // it, so a test must not close it itself.
  int Call() {
    const int caller = ConnectTo(port);
    EXPECT_GE(caller, 0);
    callers_.push_back(caller);
    return caller;
  }

  // Everything the caller gets until the server or the door lets it go.
  static std::string AllTheCallerGets(int caller) {
    Transcript seen(caller);
    seen.ReadToEnd(kStepMs);
    return seen.text();
  }

  ScratchDir dir;
  // Empty until StartServer. It reads the fixture's end of the pipe, so it can still be read after
  // StopServer.
  std::optional<Transcript> log;
  int port = 0;

 private:
  std::unique_ptr<DoorProcess> server_;
  std::vector<int> callers_;
  int log_[2] = {-1, -1};
};

// Runs once for each entry of kSendings, which differ in how the handshake is cut into writes.
class ServedHandshake : public DoorServer, public testing::WithParamInterface<Sending> {};

TEST_P(ServedHandshake, LogsTheCallerOnAndKeepsTheirPost) {
  StartServer();
  const int caller = Call();
  Transcript seen(caller);
  for (const std::string& write : GetParam().writes)
    Send(caller, write);
  GoThroughTheBoard(seen, {caller});
  ASSERT_TRUE(log->WaitFor("node 1 start: 127.0.0.1, board [e2e], Night Owl", kStepMs))
      << log->text();
  ASSERT_TRUE(log->WaitFor("node 1 end: 0 min, ", kStepMs)) << log->text();
  ASSERT_TRUE(log->WaitFor(", post saved", kStepMs)) << log->text();
  // Read only after the log has told of the saved post, so the file is complete by now.
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
  EXPECT_EQ(seen.text().substr(0, 1), "\0"s) << "the handshake is answered first";
}

INSTANTIATE_TEST_SUITE_P(Senders, ServedHandshake, testing::ValuesIn(kSendings),
                         [](const testing::TestParamInfo<Sending>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DoorServer, KeysAfterTheHandshakeAreTheCallersFirst) {
  StartServer();
  const int caller = Call();
  Transcript seen(caller);
  // The y travels in the same write as the handshake, so the server may read it along with the
  // last field. It must still reach the door: if it were dropped, the door would stay at its
  // question and the next wait would fail.
  Send(caller, kHandshake + "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  Send(caller, "Hello from the e2e test\rSecond line here\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(caller, "y");
  ASSERT_TRUE(log->WaitFor(", post saved", kStepMs)) << log->text();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
}

TEST_F(DoorServer, AWrongSecretGetsOneLineAndNoNode) {
  dir.Write("secret", "s3cret\n");
  chmod((dir.path() / "secret").c_str(), 0600);
  StartServer({"--secret-file", "secret"});
  const int caller = Call();
  Send(caller, "\0guess\0[e2e]Night Owl\0ansi\0"s);
  // The whole output is compared: the NUL that answers the handshake, the one line, then nothing
  // more before the connection ends.
  EXPECT_EQ(AllTheCallerGets(caller), "\0Access denied.\r\n"s);
  ASSERT_TRUE(log->WaitFor("refused 127.0.0.1, board [e2e]: Access denied.", kStepMs))
      << log->text();
  // A door that gets a node is logged with " start: ", so its absence shows that none was started
  // for this caller.
  EXPECT_EQ(log->text().find(" start: "), std::string::npos) << log->text();
}

TEST_F(DoorServer, AStalledHandshakeHoldsNoNode) {
  StartServer({"--nodes", "1"});
  const int staller = Call();
  // The handshake breaks off inside its third field and the socket stays open. With a single node,
  // the next caller could not be served if this one held it.
  Send(staller, "\0alias\0Stal"s);
  const int caller = Call();
  Transcript seen(caller);
  Send(caller, kHandshake);
  GoThroughTheBoard(seen, {caller});
  ASSERT_TRUE(log->WaitFor("node 1 end: ", kStepMs)) << log->text();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
  EXPECT_EQ(log->text().find("Stal"), std::string::npos) << log->text();
}

TEST_F(DoorServer, OneAddressGetsNoMoreThanItsShare) {
  StartServer({"--per-address", "2"});
  const int first = Call();
  const int second = Call();
  const int third = Call();
  // The third caller has sent nothing, so the refusal does not wait for a handshake. The first two
  // have sent nothing either and yet fill the share of 2: connections count, not sessions.
  EXPECT_EQ(AllTheCallerGets(third), kBusy);
  ASSERT_TRUE(log->WaitFor("refused 127.0.0.1: already 2 callers from this address", kStepMs))
      << log->text();
  // The two within the share are still served after the refusal, although their handshakes come
  // late.
  for (const int caller : {first, second}) {
    Transcript seen(caller);
    Send(caller, kHandshake);
    ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  }
}

// Every caller is on the board at once before any posts: each door has shown the same posts.
TEST_F(DoorServer, ManyCallersAtOnceOnFewNodes) {
  constexpr int kNodes = 32;
  constexpr int kCallers = 100;
  dir.Write("svcfg.cfg", "0\r\n9\r\n10\r\n12\r\n11\r\n50\r\n");
  StartServer({"--nodes", std::to_string(kNodes), "--per-address", std::to_string(kCallers)});
  std::vector<int> callers;
  for (int n = 0; n < kCallers; ++n) {
    callers.push_back(Call());
    Send(callers.back(), "\0alias\0Caller "s + std::to_string(n) + "\0ansi\0"s);
  }
  std::vector<std::pair<int, std::unique_ptr<Transcript>>> served;
  int busy = 0;
  for (const int caller : callers) {
    auto seen = std::make_unique<Transcript>(caller);
    // The first line end is enough to tell the two kinds apart: a refused caller has the whole of
    // kBusy by then, a served one has some of the board.
    ASSERT_TRUE(seen->WaitFor("\n", kStepMs)) << seen->text();
    if (seen->text() == kBusy)
      ++busy;
    else
      served.emplace_back(caller, std::move(seen));
  }
  ASSERT_EQ(served.size(), static_cast<std::size_t>(kNodes));
  EXPECT_EQ(busy, kCallers - kNodes);
  for (auto& [caller, seen] : served)
    ASSERT_TRUE(seen->WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen->text();
  // The last y of each caller is not waited on, so several doors may be saving to the same post
  // file at once.
  for (auto& [caller, seen] : served) {
    Send(caller, "y");
    ASSERT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
    Send(caller, "Hello from the e2e test\rSecond line here\r");
    ASSERT_TRUE(seen->WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen->text();
    Send(caller, "y");
  }
  // One wait for each served caller, so the file is read after the saves and not between them.
  for (int n = 0; n < kNodes; ++n)
    ASSERT_TRUE(log->WaitFor(", post saved", kStepMs)) << log->text();
  std::set<std::string> names;
  const std::string posts = dir.Read("scriv.dat");
  // The line end belongs to the search: without it "Caller 1" would also be found in "Caller 10".
  for (int n = 0; n < kCallers; ++n)
    if (posts.find("Caller " + std::to_string(n) + "\r\n") != std::string::npos)
      names.insert("Caller " + std::to_string(n));
  // As many names as nodes means that no door's save has overwritten another's.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kNodes)) << posts;
  EXPECT_EQ(posts.substr(0, kOldPosts.size()), kOldPosts);
}

TEST_F(DoorServer, SigtermEndsEveryDoorAndTheServer) {
  StartServer();
  std::vector<std::unique_ptr<Transcript>> screens;
  for (const char* name : {"Ann", "Bob"}) {
    const int caller = Call();
    screens.push_back(std::make_unique<Transcript>(caller));
    Send(caller, "\0alias\0"s + name + "\0ansi\0"s + "y");
    ASSERT_TRUE(screens.back()->WaitFor("Begin your 2 line Scrivlet", kStepMs));
    Send(caller, "Half a line");
    // The echo shows that the door has taken the keys, so the signal finds both callers in the
    // middle of a post.
    ASSERT_TRUE(screens.back()->WaitFor("Half a line", kStepMs));
  }
  EXPECT_EQ(StopServer(), 0) << log->text();
  for (auto& screen : screens)
    screen->ReadToEnd(kStepMs);  // each door has let its caller go
  log->ReadToEnd(kStepMs);
  // Each text is looked for anywhere in the log, because the two doors may end in either order.
  for (const char* end : {"node 1 end: 0 min, SIGTERM, no post saved",
                          "node 2 end: 0 min, SIGTERM, no post saved", "stopped"})
    EXPECT_NE(log->text().find(end), std::string::npos) << log->text();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// A caller on the board at its first question, on the node the log names.
void LogOn(int caller, const std::string& name, Transcript& seen) {
  // The name has no tag in brackets before it, which the log reports as "no board tag". No key
  // follows the handshake, so the door stays at its question and keeps its node.
  Send(caller, "\0alias\0"s + name + "\0ansi\0"s);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
}

TEST_F(DoorServer, EachNodeHasItsConsole) {
  StartServer();
  for (const char* name : {"Ann", "Bob"}) {
    const int caller = Call();
    Transcript seen(caller);
    LogOn(caller, name, seen);
  }
  const std::string list = CommandOutput(SCRIVLET_BINARY " --list");
  // The line break before and the spaces after tie the digit to the start of a row, so a 1 in
  // another column or a node 11 does not match.
  for (const char* node : {"\n1     ", "\n2     "})
    EXPECT_NE(list.find(node), std::string::npos) << list;
  for (const char* name : {"Ann", "Bob"})
    EXPECT_NE(list.find(name), std::string::npos) << list;
}

TEST_F(DoorServer, SighupGivesNewCallersTheNewSettings) {
  dir.Write("server.cfg", "nodes = 1\n");
  StartServer({"--settings", "server.cfg"});
  const int first = Call();
  Transcript firstSeen(first);
  LogOn(first, "Ann", firstSeen);
  dir.Write("server.cfg", "nodes = 2\n");
  kill(ServerPid(), SIGHUP);
  // Waiting for this line matters: a call made before the settings are read again could still meet
  // the limit of one node, which Ann holds, and be refused.
  ASSERT_TRUE(log->WaitFor("settings re-read: nodes 1-2", kStepMs)) << log->text();
  const int second = Call();
  Transcript secondSeen(second);
  LogOn(second, "Bob", secondSeen);
  EXPECT_TRUE(log->WaitFor("node 2 start: 127.0.0.1, no board tag, Bob", kStepMs)) << log->text();
}

TEST_F(DoorServer, ACrashedDoorFreesItsNode) {
  StartServer({"--nodes", "1"});
  const int first = Call();
  Transcript firstSeen(first);
  LogOn(first, "Ann", firstSeen);
  // The kernel lists children by the thread that started them, hence the star over the server's
  // threads. With one caller there is one door, and std::stoi takes the first number, so "4242 "
  // gives 4242.
  const std::string children =
      CommandOutput("cat /proc/" + std::to_string(ServerPid()) + "/task/*/children");
  ASSERT_FALSE(children.empty());
  // Killed as a crash ends it, without its exit procedure (a sanitizer takes SIGSEGV itself).
  kill(std::stoi(children), SIGKILL);
  ASSERT_TRUE(log->WaitFor("node 1 end: 0 min, the door told no end of session: killed by signal 9",
                           kStepMs))
      << log->text();
  // Called only after the end is logged. There is a single node, so Bob can start on node 1 only
  // if the killed door's place was given back.
  const int second = Call();
  Transcript secondSeen(second);
  LogOn(second, "Bob", secondSeen);
  EXPECT_TRUE(log->WaitFor("node 1 start: 127.0.0.1, no board tag, Bob", kStepMs)) << log->text();
}

TEST_F(DoorServer, TheCheckSaysWhatTheServerTakes) {
  const std::string in =
      "cd '" + dir.path().string() + "' && '" SCRIVLET_BINARY "' --check --serve ";
  // The address, the 8 nodes and level 30 are given here; the 4 callers per address and the 60
  // minutes are not, so the report must also show values the command line leaves out.
  const std::string given = CommandOutput(in + "--listen [::1]:2513 --nodes 8 --level 30 door.cfg");
  EXPECT_NE(given.find("Door server: listens on [::1]:2513, nodes 1-8, 4 callers per address"),
            std::string::npos)
      << given;
  EXPECT_NE(given.find("RLogin server: level 30, 60 minutes"), std::string::npos) << given;
  EXPECT_NE(given.find("A run would start."), std::string::npos) << given;
  const std::string mistaken = CommandOutput(in + "--per-address none door.cfg");
  EXPECT_NE(mistaken.find("Error: --serve: per-address: a number from 1 to 999"), std::string::npos)
      << mistaken;
}

// The real client of a board on the far side.
TEST_F(DoorServer, TheRloginClientPosts) {
  StartServer();
  // The name, board tag and post expected below are those of ServedHandshake, so a real client
  // must lead to the same result as the bytes written by hand.
  PostWithTheRloginClient(dir.path().string(), port);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNightOwlsPost);
  ASSERT_TRUE(log->WaitFor("node 1 start: 127.0.0.1, board [e2e], Night Owl", kStepMs))
      << log->text();
}

}  // namespace
}  // namespace e2e
