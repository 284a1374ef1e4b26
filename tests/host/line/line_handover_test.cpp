/*
 * Checks which descriptors HandedOverForm takes as the caller's line and which leave it at
 * standard input and output. The fixture opens real sockets, ptys and pipes, since the choice
 * depends on what is open on the number. Form passes each one on with the serial flag, an optional
 * configured form and the fixture's OpenContext, so a test that changes the context does so before
 * it calls Form.
 */
#include "host/line/line_handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace host {
namespace {

// Descriptors of each kind a board might leave on the handle's number; all closed at the end.
class LineHandover : public ::testing::Test {
 protected:
  ~LineHandover() override {
    for (int fd : open_)
      close(fd);
  }
  // Hands the descriptor straight back, so a call that opens something can be wrapped in Keep
  // where it stands.
  int Keep(int fd) {
    open_.push_back(fd);
    return fd;
  }
  int ConnectedTcp() {
    const int listener = Keep(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address has port 0, so the kernel picks a free one. getsockname then writes the real
    // port back into the same structure, where connect needs it.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    listen(listener, 1);
    const int client = Keep(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The kernel completes a loopback connection against the listen backlog, so connect returns
    // before accept4 is called and one thread can play both ends.
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return Keep(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  }
  int PairedSocket() {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    // The far end is kept open as well, since closing it would leave the returned end without a
    // peer.
    Keep(pair[1]);
    return Keep(pair[0]);
  }
  int Pty() {
    const int master = Keep(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // The slave side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the pty from
    // becoming the controlling terminal of the test process.
    grantpt(master);
    unlockpt(master);
    return Keep(open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC));
  }
  LineForm Form(int fd, bool serial, const LineForm& configured = {}) {
    return HandedOverForm(configured, {fd, serial}, context);
  }

  OpenContext context;
  std::vector<int> open_;
};

TEST_F(LineHandover, ConnectedTcpSocketIsComOneWithTheBoardsTelnet) {
  const int fd = ConnectedTcp();
  const LineForm form = Form(fd, false);
  EXPECT_EQ(form.kind, LineKind::kFd);
  EXPECT_EQ(form.fd, fd);
  EXPECT_TRUE(form.telnet);
  // The bytes are telnet, but the form must not negotiate it again: the two flags are separate.
  EXPECT_FALSE(form.negotiatesTelnet);
}

TEST_F(LineHandover, OtherConnectedSocketCarriesPlainBytes) {
  const LineForm form = Form(PairedSocket(), false);
  EXPECT_EQ(form.kind, LineKind::kFd);
  EXPECT_FALSE(form.telnet);
}

TEST_F(LineHandover, SerialDeviceOnlyForASerialCommType) {
  const int tty = Pty();
  EXPECT_EQ(Form(tty, true).kind, LineKind::kFd);
  EXPECT_EQ(Form(tty, false).kind, LineKind::kStdio);
}

TEST_F(LineHandover, EverythingElseLeavesStandardInputAndOutput) {
  int pipeFds[2];
  pipe2(pipeFds, O_CLOEXEC);
  Keep(pipeFds[0]);
  Keep(pipeFds[1]);
  const int unconnected = Keep(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int closed = dup(pipeFds[0]);
  close(closed);
  for (const int fd : {-1, closed, pipeFds[0], unconnected, Keep(open("/dev/null", O_RDWR))})
    for (const bool serial : {false, true})
      EXPECT_EQ(Form(fd, serial).kind, LineKind::kStdio) << fd << " " << serial;
}

TEST_F(LineHandover, TheSysopsTerminalIsStandardInputAndOutput) {
  const int tty = Pty();
  struct stat status {};
  fstat(tty, &status);
  context.terminalPresent = true;
  // The sysop's terminal is known by its device number, not by its descriptor. The same kind of
  // pty with the serial flag gives kFd in the serial test and is turned down here only because of
  // the context.
  context.terminalDevice = status.st_rdev;
  EXPECT_EQ(Form(tty, true).kind, LineKind::kStdio);
}

TEST_F(LineHandover, ExplicitVariableWins) {
  const LineFormResult given = ParseLineForm("SCRIVLET_COM1", "stdio");
  ASSERT_TRUE(given.form);
  // A connected TCP socket would be taken without a configured form, as the first test shows, so
  // kStdio here can only come from the variable.
  EXPECT_EQ(Form(ConnectedTcp(), false, *given.form).kind, LineKind::kStdio);
}

}  // namespace
}  // namespace host
