// The real door with a caller whose terminal is UTF-8 or CP437, by SCRIVLET_CHARSET or by the
// door's own question; the caller's screen is drawn by an emulator of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "e2e/door_process.h"
#include "support/caller_screen.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;
const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";  // CP437 0xC4
const std::string kBlocks = "\u2580\u2580\u2580\u2580\u2580\u2580";            // CP437 0xDF

// The caller at a terminal on one end of a socket: what arrives is drawn, and what the terminal
// answers goes back.
class CallerAtTerminal {
 public:
  // answers false: a terminal that keeps what it would answer to itself.
  CallerAtTerminal(int fd, bool utf8, bool answers = true)
      : fd_(fd),
        screen_(utf8 ? CallerScreen::Charset::kUtf8 : CallerScreen::Charset::kCp437),
        answers_(answers) {}

  bool WaitForScreen(const std::string& text, int timeoutMs = kStepMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Screen().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ReadSome(50);
    }
    return true;
  }
  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= screen_.rows(); ++row)
      text += screen_.RowUtf8(row) + "\n";
    return text;
  }
  const std::string& received() const { return received_; }

 private:
  void ReadSome(int timeoutMs) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) return;
    const std::string bytes(buffer, static_cast<std::size_t>(got));
    received_ += bytes;
    screen_.Feed(bytes);
    const std::string answers = screen_.TakeAnswers();
    if (answers_) Send(fd_, answers);
  }

  int fd_;
  CallerScreen screen_;
  bool answers_;
  std::string received_;
};

struct CharsetCase {
  const char* name;
  const char* setting;
  bool answers = true;
};
void PrintTo(const CharsetCase& c, std::ostream* os) {
  *os << c.name;
}

class CallerCharset : public ::testing::TestWithParam<CharsetCase> {
 protected:
  CallerCharset() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_);
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.passOn = pair_[1];
    options.environment = {{"SCRIVLET_COM1", "fd:3"}, {"SCRIVLET_CHARSET", GetParam().setting}};
  }
  ~CallerCharset() override {
    close(pair_[0]);
    close(pair_[1]);
  }

  // Through the board to a saved post of the two lines, typed as the terminal sends them.
  void PostAndSave(CallerAtTerminal& caller, const std::string& first, const std::string& second,
                   const std::string& echoed) {
    ASSERT_TRUE(caller.WaitForScreen("Enter a Scrivlet? (Y/")) << caller.Screen();
    Send(pair_[0], "y");
    ASSERT_TRUE(caller.WaitForScreen("Begin your 2 line Scrivlet")) << caller.Screen();
    Send(pair_[0], first + "\r" + second + "\r");
    ASSERT_TRUE(caller.WaitForScreen("Do you wish to save this Scrivlet? (")) << caller.Screen();
    EXPECT_NE(caller.Screen().find(echoed), std::string::npos) << caller.Screen();
    Send(pair_[0], "y");
  }

  ScratchDir dir;
  DoorOptions options;
  int pair_[2] = {-1, -1};
};

class Utf8Caller : public CallerCharset {};

TEST_P(Utf8Caller, SeesUnicodeAndTypesAccentsThatAreStoredInCp437) {
  DoorProcess door(options);
  close(pair_[1]);
  pair_[1] = -1;
  CallerAtTerminal caller(pair_[0], true);
  ASSERT_TRUE(caller.WaitForScreen(kRule)) << caller.Screen();
  EXPECT_TRUE(caller.WaitForScreen(kBlocks)) << caller.Screen();
  PostAndSave(caller, "Caf\u00E9 cr\u00E8me", "Gr\u00FC\u00DFe \u00A3", "Caf\u00E9 cr\u00E8me");
  EXPECT_EQ(door.Wait(kStepMs), 0);
  EXPECT_EQ(dir.Read("scriv.dat"), kBoardPosts +
                                       "Test Caller\r\nCaf\x82 cr\x8Ame\r\nGr\x81\xE1"
                                       "e \x9C\r\n");
}

INSTANTIATE_TEST_SUITE_P(Charset, Utf8Caller,
                         ::testing::Values(CharsetCase{"BySetting", "utf8"},
                                           CharsetCase{"ByItsAnswer", "auto"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Cp437Caller : public CallerCharset {};

TEST_P(Cp437Caller, GetsTheBytesAsTheyAre) {
  DoorProcess door(options);
  close(pair_[1]);
  pair_[1] = -1;
  CallerAtTerminal caller(pair_[0], false, GetParam().answers);
  ASSERT_TRUE(caller.WaitForScreen("Enter a Scrivlet? (Y/")) << caller.Screen();
  EXPECT_NE(caller.received().find(std::string(80, '\xC4')), std::string::npos);
  EXPECT_NE(caller.received().find("\xDF\xDF\xDF\xDF\xDF\xDF"), std::string::npos);
  EXPECT_EQ(caller.received().find("\xE2\x94\x80"), std::string::npos);
  PostAndSave(caller, "Caf\x82", "cr\x8Ame", "Caf");
  EXPECT_EQ(door.Wait(kStepMs), 0);
  EXPECT_EQ(dir.Read("scriv.dat"), kBoardPosts + "Test Caller\r\nCaf\x82\r\ncr\x8Ame\r\n");
}

INSTANTIATE_TEST_SUITE_P(Charset, Cp437Caller,
                         ::testing::Values(CharsetCase{"ByDefault", "cp437"},
                                           CharsetCase{"ByItsAnswer", "auto"},
                                           CharsetCase{"WithoutAnAnswer", "auto", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharsetSetting, NotUnderstoodIsToldAndEndsTheDoor) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  int errors[2];
  pipe2(errors, O_CLOEXEC);
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.standardError = errors[1];
  options.environment = {{"SCRIVLET_CHARSET", "latin1"}};
  DoorProcess door(options);
  close(errors[1]);
  EXPECT_EQ(door.Wait(kStepMs), 1);
  Transcript told(errors[0]);
  told.ReadToEnd(200);
  EXPECT_NE(told.text().find("SCRIVLET_CHARSET=\"latin1\" is not understood"), std::string::npos)
      << told.text();
  close(errors[0]);
}

}  // namespace
}  // namespace e2e
