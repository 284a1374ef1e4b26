// The colours of the board as the caller's own terminal shows them, drawn by an emulator that
// is not the door's.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/door_process.h"
#include "support/caller_screen.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;
// Board colours unlike the defaults and unlike the door's own prompts: rules brown, labels
// green, names white, text cyan.
constexpr uint8_t kRule = 0x06, kLabel = 0x02, kName = 0x0F, kText = 0x03;
constexpr uint8_t kPrompt = 0x0D, kDefaultAnswer = 0x0C, kEcho = 0x09, kTyping = 0x0B;

// Texts that follow each other on a row of the caller's screen, each in its own colour.
using Runs = std::vector<std::pair<std::string, uint8_t>>;

void ExpectColoured(const CallerScreen& screen, const Runs& runs) {
  std::string whole;
  for (const auto& [text, attr] : runs)
    whole += text;
  const auto at = screen.Find(whole);
  ASSERT_TRUE(at) << "\"" << whole << "\" is not on the caller's screen";
  int column = at->first;
  for (const auto& [text, attr] : runs) {
    for (std::size_t offset = 0; offset < text.size(); ++offset, ++column)
      EXPECT_EQ(screen.AttrAt(column, at->second), attr)
          << "\"" << text << "\" at column " << column << ", row " << at->second;
  }
}

class CallerColours : public ::testing::Test {
 protected:
  CallerColours() {
    dir.WriteBoard();
    dir.Write("svcfg.cfg", "0\r\n6\r\n2\r\n15\r\n3\r\n20\r\n");
    dir.Write("scriv.dat",
              "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
              "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n"
              "Alan Turing\r\nA third post.\r\nIt brings the pause.\r\n");
    dir.WriteDoorSys("Test Caller", 38400, 20);
    const FreePort port;
    DoorOptions options;
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number());
    door = std::make_unique<DoorProcess>(options);
    caller = ConnectTo(port.number());
    seen = Transcript(caller);
  }
  ~CallerColours() override {
    if (caller >= 0) close(caller);
  }
  // The caller's screen once text has come.
  CallerScreen ScreenAfter(const std::string& text) {
    EXPECT_TRUE(seen.WaitFor(text, kStepMs)) << seen.text();
    return CallerScreen(seen.text());
  }

  ScratchDir dir;
  std::unique_ptr<DoorProcess> door;
  int caller = -1;
  Transcript seen{-1};
};

TEST_F(CallerColours, OfThePostsThePromptsAndTheCallersTyping) {
  ASSERT_GE(caller, 0);
  const CallerScreen board = ScreenAfter("- Press any Key -");
  ExpectColoured(board, {{std::string(6, '\xCD') + " ", kRule},
                         {"From: ", kLabel},
                         {"Alan Turing ", kName},
                         {std::string(66 - 11, '\xCD'), kRule}});
  ExpectColoured(board, {{"A third post.", kText}});
  ExpectColoured(board, {{"It brings the pause.", kText}});
  ExpectColoured(board, {{"- Press any Key -", kPrompt}});

  Send(caller, "x");
  seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs);
  const Runs question = {
      {" Enter a Scrivlet? (Y/", kPrompt}, {"N", kDefaultAnswer}, {")", kPrompt}};
  ExpectColoured(ScreenAfter(") "), question);
  Send(caller, "y");
  ExpectColoured(
      ScreenAfter("Begin your 2 line Scrivlet"),
      {{" Enter a Scrivlet? (Y/", kPrompt}, {"N", kDefaultAnswer}, {") ", kPrompt}, {"Y", kEcho}});

  Send(caller, "Hello from the e2e test\r");
  ExpectColoured(ScreenAfter("Hello from the e2e test"), {{"Hello from the e2e test", kTyping}});
  Send(caller, "Second line here\r");
  seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs);
  Send(caller, "n");
  EXPECT_EQ(door->Wait(kStepMs), 0);
}

}  // namespace
}  // namespace e2e
