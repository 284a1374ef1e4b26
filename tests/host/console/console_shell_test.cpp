#include "host/console/console_shell.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "host/line/line_test_support.h"

namespace console {
namespace {

struct ShellCase {
  const char* name;
  const char* path;
  bool ran;
};
void PrintTo(const ShellCase& c, std::ostream* os) {
  *os << c.name;
}

// A console's end of its socket, and what the door sent it.
const OtherConsoles kNoOtherConsoles{[](host::WaitSet&) {}, [](const host::WaitSet&) {}};

class ConsoleShell : public ::testing::TestWithParam<ShellCase> {
 protected:
  ConsoleShell() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_); }
  ~ConsoleShell() override {
    close(pair_[0]);
    close(pair_[1]);
  }

  ShellEnd Run(const std::string& path) {
    return RunShellForConsole(path, {pair_[0], reader_, out_, ConsoleSize{}}, kNoOtherConsoles,
                              5000);
  }

  // The shell's output as the console got it.
  std::string ShellOutput() {
    const std::string sent = host::ReadAvailable(pair_[1]);
    FrameReader frames;
    frames.Feed(sent.data(), sent.size());
    std::string output;
    while (const std::optional<Frame> frame = frames.Next())
      if (frame->type == Message::kShellOutput) output += frame->payload;
    return output;
  }

  int pair_[2];
  FrameReader reader_;
  std::string out_;
};

// A shell that ran says so whatever its exit code; one that could not be run tells the console
// why.
TEST_P(ConsoleShell, SaysWhetherItRan) {
  const ShellEnd end = Run(GetParam().path);
  EXPECT_EQ(end.ran, GetParam().ran);
  EXPECT_FALSE(end.consoleGone);
  const std::string output = ShellOutput();
  EXPECT_EQ(output.find("cannot run " + std::string(GetParam().path)) != std::string::npos,
            !GetParam().ran)
      << output;
}

INSTANTIATE_TEST_SUITE_P(Shells, ConsoleShell,
                         ::testing::Values(ShellCase{"EndsAtOnce", "/bin/true", true},
                                           ShellCase{"RanAndFailed", "/bin/false", true},
                                           ShellCase{"Missing", "/nonexistent/shell", false},
                                           ShellCase{"ADirectory", "/tmp", false}),
                         [](const ::testing::TestParamInfo<ShellCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace console
