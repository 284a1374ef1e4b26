// A caller on an xterm-class terminal: through the title, a board that scrolls, its pauses, the
// post entry, both kinds of chat with their repaints and the shell's repaint, the caller's screen
// holds the door's text rows cell for cell. The caller's screen is drawn by an emulator that is
// not the door's; the door's own screen is the one its console gets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>

#include "e2e/caller_terminal.h"
#include "e2e/door_process.h"
#include "e2e/protocol_console.h"
#include "host/charset/cp437.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;
constexpr int kTextRows = 23;
constexpr uint8_t kF10 = 0x44, kAltD = 0x20;
const char* const kPause = "- Press any Key -";
const char* const kQuestion = " Enter a Scrivlet? (Y/";
const char* const kEntry = "Begin your 2 line Scrivlet";
// Its 80th character comes in column 80, and its last word goes on to the next row.
const std::string kSysopsLine =
    "The sysop types a line that is long enough to carry its last word over: Wrapped.";

// Eight posts: a board of three pages that scrolls. A post with an empty first line ends its
// header in column 80 with a line end right after; a line of 80 characters does the same.
const std::string kLongLine =
    "A line of eighty characters fills the row to its very last column on the screen.";
const std::string kLongBoard =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\n\r\nAn empty first line above.\r\n"
    "Alan Turing\r\n" +
    kLongLine +
    "\r\nAfter the long line.\r\n"
    "Nora North\r\nFourth post.\r\nOn the second page.\r\n"
    "Ed East\r\nFifth post.\r\nThe board scrolls now.\r\n"
    "Sam South\r\nSixth post.\r\nThe second page ends here.\r\n"
    "Wes West\r\nSeventh post.\r\nOn the last page.\r\n"
    "Cy Centre\r\nEighth post.\r\nThe last post of the board.\r\n";

struct XtermCase {
  const char* name;
  std::map<std::string, std::string> environment;
  CallerScreen::Charset charset;
  int rows;
};

void PrintTo(const XtermCase& xtermCase, std::ostream* out) {
  *out << xtermCase.name;
}

bool Blank(uint8_t character) {
  return character == ' ' || character == 0;
}

// A blank shows only its background.
bool SameCell(uint8_t doorChar, uint8_t doorAttr, uint8_t callerChar, uint8_t callerAttr) {
  if (Blank(doorChar)) return Blank(callerChar) && (doorAttr & 0x70) == (callerAttr & 0x70);
  return doorChar == callerChar && doorAttr == callerAttr;
}

std::string Hex(uint8_t value) {
  static const char* const kDigits = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

// Where the caller's text rows and cursor differ from the door's, told row by row; empty when
// they are alike.
std::string Differences(const ProtocolConsole& door, const CallerScreen& caller) {
  const std::string& memory = door.screen().memory;
  std::string told;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      const std::size_t at = ((row - 1) * pc::TextScreen::kColumns + column - 1) * 2;
      const auto doorChar = static_cast<uint8_t>(memory[at]);
      const auto doorAttr = static_cast<uint8_t>(memory[at + 1]);
      if (SameCell(doorChar, doorAttr, caller.CharAt(column, row), caller.AttrAt(column, row)))
        continue;
      told += "row " + std::to_string(row) + " from column " + std::to_string(column) + ": door " +
              Hex(doorAttr) + " |" + host::Cp437ToUtf8(door.RowText(row)) + "|, caller " +
              Hex(caller.AttrAt(column, row)) + " |" + host::Cp437ToUtf8(caller.RowText(row)) +
              "|\n";
      break;
    }
  }
  const console::ScreenUpdate& screen = door.screen();
  if (screen.cursorColumn != caller.CursorColumn() || screen.cursorRow != caller.CursorRow())
    told += "cursor: door at column " + std::to_string(screen.cursorColumn) + ", row " +
            std::to_string(screen.cursorRow) + "; caller at column " +
            std::to_string(caller.CursorColumn()) + ", row " + std::to_string(caller.CursorRow()) +
            "\n";
  return told;
}

class XtermCaller : public ::testing::TestWithParam<XtermCase> {
 protected:
  XtermCaller() : runDir_(dir_.path() / "run") {
    dir_.WriteBoard();
    dir_.Write("scriv.dat", kLongBoard);
  }
  ~XtermCaller() override {
    if (callerFd_ >= 0) close(callerFd_);
  }

  // The door with its caller on a socket and a console on its screen, once the caller has the
  // first page of the board. ansi: the caller chose ANSI on the board, and the terminal answers
  // the door's questions.
  void Start(bool ansi) {
    dir_.WriteDoorSys("Test Caller", 38400, 20);
    if (!ansi) {
      std::string doorSys = dir_.Read("DOOR.SYS");
      doorSys.replace(doorSys.find("\r\nGR\r\n"), 6, "\r\nNG\r\n");
      dir_.Write("DOOR.SYS", doorSys);
    }
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    DoorOptions options = OnPassedSocket(dir_, pair[1]);
    options.environment.insert(GetParam().environment.begin(), GetParam().environment.end());
    options.environment["SCRIVLET_RUN_DIR"] = runDir_.string();
    options.environment["COMSPEC"] = "/bin/sh";
    door_ = std::make_unique<DoorProcess>(options);
    close(pair[1]);
    callerFd_ = pair[0];
    caller_.emplace(callerFd_,
                    CallerAtTerminal::Terminal{GetParam().charset, ansi, CallerScreen::Kind::kXterm,
                                               GetParam().rows});
    ASSERT_TRUE(caller_->WaitForScreen(kPause)) << caller_->Screen();
    console_ = std::make_unique<ProtocolConsole>((runDir_ / "node1").string());
    ASSERT_TRUE(console_->connected());
  }

  // Once both screens show the text (and neither the text gone), the caller's text rows and
  // cursor become the door's.
  void ExpectAlike(const std::string& shown, const std::string& gone = "") {
    auto reached = [&](const std::string& screen) {
      return screen.find(shown) != std::string::npos &&
             (gone.empty() || screen.find(gone) == std::string::npos);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
    std::string differences;
    while (std::chrono::steady_clock::now() < deadline) {
      if (reached(caller_->Screen()) && reached(console_->Text())) {
        differences = Differences(*console_, caller_->screen());
        if (differences.empty()) return;
      }
      caller_->Pump(10);
      console_->Pump(10);
    }
    if (differences.empty())
      differences = "not reached; the door's screen:\n" + DoorScreen() + "the caller's screen:\n" +
                    caller_->Screen();
    ADD_FAILURE() << "at \"" << shown << "\":\n" << differences;
  }

  std::string DoorScreen() const {
    std::string text;
    for (int row = 1; row <= pc::TextScreen::kRows; ++row)
      text += host::Cp437ToUtf8(console_->RowText(row)) + "\n";
    return text;
  }

  // Through the pages of the board to the post question.
  void ReadTheBoard() {
    ExpectAlike(kPause);
    Send(callerFd_, " ");
    ExpectAlike("The second page ends here.");
    Send(callerFd_, " ");
    ExpectAlike(kQuestion);
  }

  // The door has ended, and what the board shows next has the terminal's whole screen.
  void ExpectTheWholeScreenGivenBack() {
    EXPECT_EQ(door_->Wait(kStepMs), 0);
    while (caller_->Pump(kStepMs)) {
    }
    CallerScreen& screen = caller_->screen();
    const std::string secondRow = screen.RowText(2);
    screen.Feed("\x1B[" + std::to_string(screen.rows()) + ";1H\n");
    EXPECT_EQ(screen.RowText(1), secondRow);
  }

  ScratchDir dir_;
  std::filesystem::path runDir_;
  std::unique_ptr<DoorProcess> door_;
  int callerFd_ = -1;
  std::optional<CallerAtTerminal> caller_;
  std::unique_ptr<ProtocolConsole> console_;
};

TEST_P(XtermCaller, SeesTheBoardThePostEntrySplitScreenChatAndTheShellAsTheSysopDoes) {
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ReadTheBoard();
  Send(callerFd_, "y");
  ExpectAlike(kEntry);
  Send(callerFd_, "My first line for the board\r");
  ExpectAlike("My first line for the board");

  console_->PressExtended(kF10);
  ExpectAlike(" Chat Mode ", kEntry);
  console_->Type(kSysopsLine);
  ExpectAlike("Wrapped.");
  Send(callerFd_, "hello from the caller");
  ExpectAlike("hello from the caller");
  console_->Type("\x1B");
  ExpectAlike(kEntry, " Chat Mode ");

  console_->PressExtended(kAltD);
  ASSERT_TRUE(caller_->WaitForScreen("Your sysop has dropped to DOS")) << caller_->Screen();
  ASSERT_TRUE(console_->RunShell("exit\n"));
  ExpectAlike(kEntry, "Your sysop has dropped to DOS");

  Send(callerFd_, "And the second one\r");
  ExpectAlike("Do you wish to save this Scrivlet? (");
  Send(callerFd_, "n");
  ExpectTheWholeScreenGivenBack();
}

// A caller who chose no ANSI on the board, at a terminal that does not answer the door's question.
class XtermCallerWithoutAnsi : public XtermCaller {};

TEST_P(XtermCallerWithoutAnsi, SeesLineModeChatAsTheSysopDoes) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  ReadTheBoard();
  console_->PressExtended(kF10);
  ExpectAlike("Chat mode entered");
  Send(callerFd_, "hello from the caller\r");
  ExpectAlike("hello from the caller");
  console_->Type(kSysopsLine + "\r");
  ExpectAlike("Wrapped.");
  console_->Type("\x1B");
  ExpectAlike(kQuestion, "Chat mode");
  Send(callerFd_, "n");
  ExpectTheWholeScreenGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, XtermCaller,
    ::testing::Values(
        XtermCase{"Utf8", {{"SCRIVLET_CHARSET", "utf8"}}, CallerScreen::Charset::kUtf8, 25},
        XtermCase{
            "Cp437SetToXterm", {{"SCRIVLET_TERMINAL", "xterm"}}, CallerScreen::Charset::kCp437, 24},
        XtermCase{"FoundUtf8", {{"SCRIVLET_CHARSET", "auto"}}, CallerScreen::Charset::kUtf8, 24}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Terminal, XtermCallerWithoutAnsi,
    ::testing::Values(XtermCase{
        "Utf8", {{"SCRIVLET_CHARSET", "utf8"}}, CallerScreen::Charset::kUtf8, 24}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
