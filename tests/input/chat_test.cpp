/*
 * Runs the sysop's chat with the caller against a modelled screen, keyboard and serial peer, first
 * as a split screen and then in line mode. A test queues keys and caller bytes, then ChatAndLook
 * runs chat, copies the screen and the bytes the caller got at a set moment, and ends chat with
 * the sysop's ESC. Typing and the look share one modelled clock, so input must be queued before
 * ChatAndLook and fall due before its look. The carrier tests take no look, because there the
 * program ends by itself. The last group calls LineChatWrap directly, with no chat around it.
 */
#include "input/chat.h"

#include <gtest/gtest.h>

#include "input/chat_line_mode.h"
#include "input/input_fixture.h"
#include "input/key_input.h"
#include "terminal/output.h"

namespace {

// The 32 + 13 + 35 characters fill all 80 columns, which puts the brackets in columns 33 and 45
// and the title between them in 34 to 44.
const std::string kDivider = std::string(32, '\xCD') + "[ Chat Mode ]" + std::string(35, '\xCD');

// The bar is drawn whole in yellow, and the title is then written over it from column 33. The
// drawing ends with the cursor at the top left in bright white, the sysop's colour, so the sysop's
// first keys need no positioning and tests can append them straight to this text.
std::string SplitScreenDrawing() {
  return "\x0C\x1B[11;1H\x1B[0;1;33;40m" + std::string(80, '\xCD') +
         "\x1B[11;33H[\x1B[0;1;32;40m Chat Mode \x1B[0;1;33;40m]\x1B[1;1H\x1B[0;1;37;40m";
}

class ChatTest : public InputTest {
 protected:
  // Runs chat with the look taken at ms; chat must end by the sysop's ESC.
  Look ChatAndLook(int64_t ms = 20'000) {
    // An event holding a reference to this object fills it in while Run is going, so it must
    // outlive that call. A result of nullopt means that ChatMode returned; a chat that ends the
    // program gives an exit code instead, as the carrier tests expect.
    Look look;
    LookThenEscape(ms, look);
    EXPECT_EQ(Run([] { ChatMode(); }), std::nullopt);
    EXPECT_FALSE(session.chatActive);
    return look;
  }
  // Both sides type into their halves; the caller's bytes come once the sysop's are handled.
  void Type(bool caller, const std::string& keys) {
    if (caller)
      CallerSendsAt(1, keys);
    else
      PressKeys(keys);
  }
};

TEST_F(ChatTest, SplitScreenIsDrawnOnBothScreens) {
  ConnectCaller(2400, true);
  const Look look = ChatAndLook();
  EXPECT_EQ(look.callerBytes, SplitScreenDrawing());
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  // The low four bits are the foreground: 0x0E is the drawing's yellow (1;33) and 0x0A its green
  // (1;32). The columns checked lie on either side of both colour changes, 33 to 34 and 44 to 45.
  EXPECT_EQ(look.screen.AttrAt(1, 11), 0x0E);
  EXPECT_EQ(look.screen.AttrAt(33, 11), 0x0E);
  EXPECT_EQ(look.screen.AttrAt(34, 11), 0x0A);
  EXPECT_EQ(look.screen.AttrAt(44, 11), 0x0A);
  EXPECT_EQ(look.screen.AttrAt(45, 11), 0x0E);
  EXPECT_EQ(look.screen.AttrAt(80, 11), 0x0E);
  EXPECT_EQ(look.screen.WhereX(), 1);
  EXPECT_EQ(look.screen.WhereY(), 1);
  EXPECT_EQ(look.screen.localAttr, 0x0F);
  for (int row : {1, 10, 12, 21, 22, 23})
    EXPECT_EQ(look.screen.RowText(row), "") << row;
  EXPECT_TRUE(look.chatActive);
}

struct WrapCase {
  const char* name;
  std::string keys;
  std::string firstRow;
  std::string secondRow;
  int column;  // where typing goes on, in the second row
};

void PrintTo(const WrapCase& wrap, std::ostream* out) {
  *out << wrap.name;
}

class ChatWrapTest : public ChatTest,
                     public ::testing::WithParamInterface<std::tuple<WrapCase, bool>> {};

TEST_P(ChatWrapTest, RowEndsAsTheWordWrapSays) {
  const auto& [wrap, caller] = GetParam();
  ConnectCaller(9600, true);
  Type(caller, wrap.keys);
  const Look look = ChatAndLook();
  // The sysop's half is rows 1 to 10 and the caller's rows 12 to 21, with the divider between them
  // in row 11.
  const int firstRow = caller ? 12 : 1;
  EXPECT_EQ(look.screen.RowText(firstRow), wrap.firstRow);
  EXPECT_EQ(look.screen.RowText(firstRow + 1), wrap.secondRow);
  if (caller) {
    EXPECT_EQ(look.screen.WhereX(), wrap.column);
    EXPECT_EQ(look.screen.WhereY(), firstRow + 1);
  }
  EXPECT_EQ(look.screen.RowText(11), kDivider);
}

// Typing stays within column 79, and a character due in column 80 decides the wrap. In
// LetterInColumn80MovesLastWord, 70 letters, a blank and 8 letters fill 79 columns, so the "c"
// takes its word along: nine letters in the second row, and typing goes on in column 10. A blank
// due in column 80 is dropped, which leaves the "x" in column 1. In the backspace case the first
// \b finds an empty row and does nothing, and the next two erase "ab".
INSTANTIATE_TEST_SUITE_P(
    BothSides, ChatWrapTest,
    ::testing::Combine(
        ::testing::Values(
            WrapCase{"BlankInColumn79", std::string(78, 'a') + " b", std::string(78, 'a'), "b", 2},
            WrapCase{"LetterInColumn80MovesLastWord",
                     std::string(70, 'a') + " " + std::string(8, 'b') + "c", std::string(70, 'a'),
                     "bbbbbbbbc", 10},
            WrapCase{"WordOf79LettersBreaks", std::string(79, 'a') + "b", std::string(79, 'a'), "b",
                     2},
            WrapCase{"BlankInColumn80StartsEmptyRow", std::string(79, 'a') + " x",
                     std::string(79, 'a'), "x", 2},
            WrapCase{"BackspaceErasesAndStopsAtColumn1", "\bab\b\bc\r d", "c", " d", 3}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Caller" : "Sysop");
    });

struct TabCase {
  const char* name;
  std::string keys;
  std::string firstRow;
  std::string secondRow;
  int column, row;  // where typing goes on
};

void PrintTo(const TabCase& tab, std::ostream* out) {
  *out << tab.name;
}

class SysopTabTest : public ChatTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(SysopTabTest, MovesToTheNextTabStopWithinTheSysopsHalf) {
  const TabCase& tab = GetParam();
  ConnectCaller(9600, true);
  PressKeys(tab.keys);
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(1), tab.firstRow);
  EXPECT_EQ(look.screen.RowText(2), tab.secondRow);
  EXPECT_EQ(look.screen.WhereX(), tab.column);
  EXPECT_EQ(look.screen.WhereY(), tab.row);
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(look.screen.RowText(12), "");
  // The caller's terminal keeps tab stops of its own: it gets the blanks the sysop sees.
  EXPECT_EQ(look.callerBytes.find('\t'), std::string::npos);
}

// Stops are eight columns apart: from column 3 the tab goes to column 9, so "c" lands there and
// typing goes on in column 10. From column 73 the next stop would be 81, past the row, so the tab
// starts a new row instead. In the last case the tab's 8 blanks, 70 letters and a blank make 79
// columns, which shows that the blanks are counted: the "b" is due in column 80 and moves down.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysopTabTest,
    ::testing::Values(TabCase{"FromColumn3", "ab\tc", "ab      c", "", 10, 1},
                      TabCase{"FromColumn73StartsTheNextRow", std::string(72, 'a') + "\tx",
                              std::string(72, 'a'), "x", 2, 2},
                      TabCase{"InAFullRowStartsTheNextRow", std::string(79, 'a') + "\tx",
                              std::string(79, 'a'), "x", 2, 2},
                      TabCase{"CountedColumnsWrapTheLastWord", "\t" + std::string(70, 'a') + " bc",
                              "        " + std::string(70, 'a'), "bc", 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class ChatScrollTest : public ChatTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChatScrollTest, EleventhRowScrollsTheHalf) {
  const bool caller = GetParam();
  ConnectCaller(9600, true);
  // Ten lines with their Enters use up the ten rows, and the tenth Enter needs an eleventh. The
  // half then keeps its last four lines, line7 to line10, at the top and goes on in its fifth row,
  // where the "X" lands. The other half and the divider must not move with it.
  std::string keys;
  for (int line = 1; line <= 10; ++line)
    keys += "line" + std::to_string(line) + "\r";
  Type(caller, keys + "X");
  const Look look = ChatAndLook();
  const int top = caller ? 12 : 1;
  const uint8_t colour = caller ? 0x0B : 0x0F;
  for (int kept = 0; kept < 4; ++kept) {
    EXPECT_EQ(look.screen.RowText(top + kept), "line" + std::to_string(7 + kept));
    EXPECT_EQ(look.screen.AttrAt(1, top + kept), colour);
  }
  EXPECT_EQ(look.screen.RowText(top + 4), "X");
  for (int row = top + 5; row < top + 10; ++row)
    EXPECT_EQ(look.screen.RowText(row), "") << row;
  EXPECT_EQ(look.screen.WhereX(), 2);
  EXPECT_EQ(look.screen.WhereY(), top + 4);
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(look.screen.RowText(caller ? 1 : 12), "");
}

INSTANTIATE_TEST_SUITE_P(BothSides, ChatScrollTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Caller" : "Sysop"; });

TEST_F(ChatTest, CallersControlBytesStayOffBothScreens) {
  ConnectCaller(2400, true);
  PressKeys("sysop");
  // The two cursor sequences, ESC x and ESC a count as one key each and write nothing; the form
  // feed, bell and tab are dropped as well. What remains is "hi", the Enter and a "b" that DEL
  // erases again. The literal is split before "ab" because those letters are hex digits and would
  // be read as part of \x1B.
  CallerSendsAt(1,
                "\x1B[2J\x1B[1;1Hhi\x0C\x07\n\t\x1Bx\x1B"
                "ab\x7F");
  const Look look = ChatAndLook();
  EXPECT_TRUE(look.chatActive);  // the caller's ESC ends nothing
  EXPECT_EQ(look.screen.RowText(1), "sysop");
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  // Each sequence is one key, which is not written; the LF is the caller's Enter.
  EXPECT_EQ(look.screen.RowText(12), "hi");
  EXPECT_EQ(look.screen.RowText(13), "");
  EXPECT_EQ(machine.screen.bells(), 0);
  EXPECT_EQ(look.callerBytes,
            SplitScreenDrawing() + "sysop" + "\x1B[0;1;36;40m\x1B[12;1H" + "hi\x1B[13;1Hb\b \b");
}

// The sysop's control keys are taken as the caller's are: the column count follows the cursor.
TEST_F(ChatTest, SysopsControlKeysStayOffBothScreens) {
  ConnectCaller(2400, true);
  // The bell and the LF add nothing to the column count, and DEL takes the "z" back out of it.
  // Four characters are left, so after the caller's "x" the sysop's "e" has to be placed in column
  // 5, the 1;5 in the bytes expected below. A miscounted key would shift that position.
  PressKeys("ab\x07\ncdz\x7F");
  CallerSendsAt(1, "x");
  SysopTypesAt(2, "e");
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(1), "abcde");
  EXPECT_EQ(look.screen.RowText(2), "");
  EXPECT_EQ(look.screen.RowText(12), "x");
  EXPECT_EQ(machine.screen.bells(), 0);
  EXPECT_EQ(look.callerBytes, SplitScreenDrawing() + "abcdz\b \b" +
                                  "\x1B[0;1;36;40m\x1B[12;1Hx\x1B[0;1;37;40m\x1B[1;5He");
}

TEST_F(ChatTest, FloodFromCallerStaysInCallersHalf) {
  ConnectCaller(9600, true);
  PressKeys("sysop");
  // Every round has a form feed and a cursor-home sequence, either of which would spoil the
  // sysop's half if it were passed on. Every seventh round has a word of 120 letters, longer than
  // a row, so wrapping must also cope with a word that can't be moved whole.
  std::string flood;
  for (int i = 0; i < 300; ++i)
    flood += "word\x0C\x1B[1;1H" + std::string(i % 7 == 0 ? 120 : 3, 'w') + " ";
  CallerSendsAt(1, flood);
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(1), "sysop");
  for (int row = 2; row <= 10; ++row)
    EXPECT_EQ(look.screen.RowText(row), "") << row;
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(look.screen.RowText(22), "");
  EXPECT_EQ(look.screen.RowText(23), "");
  EXPECT_GE(look.screen.WhereY(), 12);
  EXPECT_LE(look.screen.WhereY(), 21);
  // The drawing itself begins with a form feed, so the search starts behind it.
  EXPECT_EQ(look.callerBytes.find('\x0C', SplitScreenDrawing().size()), std::string::npos);
}

TEST_F(ChatTest, HotKeysWorkDuringChatAndF10IsIgnored) {
  ConnectCaller(2400, true);
  // The hot keys are served in the middle of chat and must leave no character behind: the "a"
  // still lands in column 1, and the caller gets only that letter after the drawing.
  PressExtended(pc::scan::kF10);
  PressExtended(pc::scan::kF6);
  PressExtended(pc::scan::kHome);
  PressKeys("a");
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(1), "a");
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(session.minutesLeft, 55);
  EXPECT_TRUE(session.statusHelpShown);
  EXPECT_EQ(look.callerBytes, SplitScreenDrawing() + "a");  // F10 drew no second chat
}

TEST_F(ChatTest, CallersKeyAfterAServedHotKeyGoesToTheCallersHalf) {
  ConnectCaller(2400, true);
  PressExtended(pc::scan::kF7);
  // The hot key comes from the sysop's keyboard but yields no character, so the keys after it must
  // be placed by their own source. The closing ESC checks the same thing: taken for the sysop's,
  // it would end chat before the look.
  CallerSendsAt(1, "hi\x1B");
  const Look look = ChatAndLook();
  EXPECT_TRUE(look.chatActive);
  EXPECT_EQ(look.screen.RowText(1), "");
  EXPECT_EQ(look.screen.RowText(12), "hi");
}

TEST_F(ChatTest, DropToDosDuringChatReturnsToChat) {
  ConnectCaller(2400, true);
  machine.dos.environment["COMSPEC"] = "/bin/sh";
  bool chatWhileShell = false;
  // Stands in for the child program. It runs while chat is suspended, so the flag and row 1 must
  // be read in here; by the time of the look the split screen is back.
  host.program = [&](const std::string&) {
    chatWhileShell = session.chatActive;
    EXPECT_EQ(Row(1), "Type EXIT to return to the door.....");
    return true;
  };
  PressKeys("ab");
  PressExtended(pc::scan::kAltD);
  PressKeys("c");
  CallerSendsAt(1, "xy");
  const Look look = ChatAndLook();
  EXPECT_TRUE(chatWhileShell);
  EXPECT_EQ(host.programsRun, std::vector<std::string>{"/bin/sh"});
  // The "c" typed after the shell joins the "ab" from before it, so the text, cursor column and
  // colours of both halves have to survive the shell's use of the screen.
  EXPECT_EQ(look.screen.RowText(1), "abc");
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(look.screen.RowText(12), "xy");
  EXPECT_EQ(look.screen.AttrAt(1, 1), 0x0F);
  EXPECT_EQ(look.screen.AttrAt(1, 12), 0x0B);
}

TEST_F(ChatTest, LocalSessionWithoutAnsiGetsTheSplitScreenAndKeepsItsChoice) {
  // The split screen needs positions and colours, so chat has to use them despite this setting and
  // then put the setting back. Afterwards the attribute is 7 again and the chat text is gone from
  // the screen.
  session.ansiEnabled = false;
  PressKeys("hello");
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  EXPECT_EQ(look.screen.RowText(1), "hello");
  EXPECT_EQ(look.screen.AttrAt(1, 1), 0x0F);
  EXPECT_FALSE(session.ansiEnabled);
  EXPECT_EQ(machine.screen.localAttr, 7);
  EXPECT_EQ(Row(1), "");
}

TEST_F(ChatTest, AnsiTerminalOfACallerWhoChoseNoAnsiGetsTheSplitScreen) {
  ConnectCaller(2400, false);
  DoorSetColor(12, 0);  // sends nothing: the caller chose no ANSI
  // This is the reply to the cursor position query ESC [6n that chat sends first. It comes within
  // the 3 s wait and so selects the split screen, whereas LineModeTest has a caller who stays
  // silent.
  CallerSendsAt(500, "\x1B[5;10R");
  const Look look = ChatAndLook();
  EXPECT_EQ(look.screen.RowText(11), kDivider);
  // After the query come four erasures, one for each of its bytes, which clear them from a
  // terminal that printed them as text.
  EXPECT_EQ(look.callerBytes, "\x1B[6n\b \b\b \b\b \b\b \b" + SplitScreenDrawing());
  EXPECT_FALSE(session.ansiEnabled);
  // The look has already emptied the peer's buffer, so this holds just what was sent from the
  // sysop's ESC on.
  const std::string ending = peer().TakeReceived();
  // Back in the colour of before chat, then the repaint without colours or positions.
  const std::string colourBefore = AnsiColorSequence(7);
  ASSERT_EQ(ending.substr(0, colourBefore.size() + 1), colourBefore + "\x0C");
  EXPECT_EQ(ending.find('\x1B', colourBefore.size()), std::string::npos);
}

// No key may ever come again when the sysop's terminal is gone too: chat must see the hang-up.
TEST_F(ChatTest, SplitScreenEndsWithTheCarrierMessageWhenTheCallerHangsUp) {
  ConnectCaller(2400, true);
  CallerSendsAt(2000, "hi");
  host.After(5000, [this] { peer().carrier = false; });
  EXPECT_EQ(Run([] { ChatMode(); }), 0);
  // The message is written from row 23, as a wait writes it: the window moves up two rows.
  EXPECT_EQ(Row(10), "hi");
  EXPECT_EQ(Row(22), "Loss of Carrier Detected!  Returning to BBS!");
  // The clock counts milliseconds from midnight and the session began at 12:00. The carrier drops
  // 5 s in, so this bound allows one second to notice it.
  EXPECT_LT(host.now, 12 * 3'600'000LL + 6000);
}

// Chat spends its first 3 s waiting for the terminal's reply, so tests that type in line mode do
// so from 4000 ms on.
class LineModeTest : public ChatTest {
 protected:
  // A caller whose terminal does not answer: line mode after the 3 s wait.
  void SetUp() override { ConnectCaller(2400, false); }
};

TEST_F(LineModeTest, BothSidesTypeIntoOneRunningText) {
  // An Enter leaves an empty row between the texts: "hi" is in row 4, "yo" in row 6 and the "z" in
  // row 8, where DEL erases it. The caller's closing ESC must not end chat.
  SysopTypesAt(4000, "hi\r");
  CallerSendsAt(5000, "yo\r\x1B[2Jz\x0C\x7F\x1B");
  const Look look = ChatAndLook(6000);
  EXPECT_TRUE(look.chatActive);
  EXPECT_EQ(look.screen.RowText(2), "Chat mode entered..........");
  EXPECT_EQ(look.screen.RowText(3), "");
  EXPECT_EQ(look.screen.RowText(4), "hi");
  EXPECT_EQ(look.screen.RowText(5), "");
  EXPECT_EQ(look.screen.RowText(6), "yo");
  EXPECT_EQ(look.screen.RowText(7), "");
  EXPECT_EQ(look.screen.RowText(8), "");
  EXPECT_EQ(look.screen.RowText(11), "");
  EXPECT_EQ(look.callerBytes.find("[2J"), std::string::npos);
  EXPECT_NE(look.callerBytes.find("\r\nz\b"), std::string::npos);
}

struct LineModeKeys {
  const char* name;
  std::string sent;
  std::vector<std::string> rows;  // from row 4, below the line that chat was entered
};

void PrintTo(const LineModeKeys& keys, std::ostream* out) {
  *out << keys.name;
}

class LineModeKeysTest : public LineModeTest, public ::testing::WithParamInterface<LineModeKeys> {};

TEST_P(LineModeKeysTest, CallersKeysAreTakenAsEverywhereElse) {
  CallerSendsAt(5000, GetParam().sent);
  const Look look = ChatAndLook(6000);
  const std::vector<std::string>& rows = GetParam().rows;
  for (std::size_t row = 0; row < rows.size(); ++row)
    EXPECT_EQ(look.screen.RowText(static_cast<int>(row) + 4), rows[row]) << row + 4;
  // One more row is checked than is listed, so a CR LF taken as two Enters, or a stray letter of a
  // sequence, would show.
  EXPECT_EQ(look.screen.RowText(static_cast<int>(rows.size()) + 4), "");
  // The search begins at the message because the terminal query sent before it contains an ESC.
  EXPECT_EQ(look.callerBytes.find('\x1B', look.callerBytes.find("Chat mode entered")),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineModeKeysTest,
    ::testing::Values(LineModeKeys{"LfAloneIsEnter", "one\ntwo", {"one", "", "two"}},
                      LineModeKeys{"CrLfIsOneEnter", "one\r\ntwo", {"one", "", "two"}},
                      LineModeKeys{"CursorAndFunctionKeysAreOneKeyEach",
                                   "a\x1B[Ab\x1BOPc\x1B[20~d\x1B[1;5De",
                                   {"abcde"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineModeTest, EndsWithItsMessageAndAPause) {
  const Look look = ChatAndLook(4000);
  EXPECT_EQ(Row(1), "");
  EXPECT_NE(peer().received.find("\r\nChat mode ended..........\r\n"), std::string::npos);
  EXPECT_EQ(host.pauses, std::vector<int>{1000});
}

TEST_F(LineModeTest, StatusLineIsRefreshedAfter61Seconds) {
  std::string statusAfter60s;
  host.After(60'500, [&] { statusAfter60s = Row(24); });
  // A look at 62 s is before 3 + 61 s, so the refresh period must count from the start of chat and
  // not from the end of the 3 s wait.
  const Look look = ChatAndLook(62'000);
  EXPECT_EQ(statusAfter60s, "");
  EXPECT_NE(look.screen.RowText(24).find("Time On  :   1"), std::string::npos);
}

TEST_F(LineModeTest, CarrierLossEndsTheProgramWithoutAWord) {
  // Unlike the split screen, line mode ends the program here without sending a message, so only
  // the exit code tells that the hang-up was noticed.
  host.After(5000, [this] { peer().carrier = false; });
  EXPECT_EQ(Run([] { ChatMode(); }), 0);
  EXPECT_EQ(peer().received.find("Loss of Carrier"), std::string::npos);
}

struct LineWrapCase {
  const char* name;
  std::string before;
  uint8_t key;
  std::string firstRow;
  std::string secondRow;
  std::string thirdRow = "";
};

void PrintTo(const LineWrapCase& wrap, std::ostream* out) {
  *out << wrap.name;
}

// Calls the wrap step with the cursor left where the text before it ends. Unlike the split screen,
// line mode may write in column 80 when there is no word to move.
class LineChatWrapTest : public InputTest, public ::testing::WithParamInterface<LineWrapCase> {};

TEST_P(LineChatWrapTest, FullRowMovesItsLastWord) {
  session.ansiEnabled = false;
  const LineWrapCase& wrap = GetParam();
  Run([&] {
    DoorWrite(wrap.before);
    LineChatWrap(wrap.key);
  });
  EXPECT_EQ(Row(1), wrap.firstRow);
  EXPECT_EQ(Row(2), wrap.secondRow);
  EXPECT_EQ(Row(3), wrap.thirdRow);
}

// In LastWordMoves 79 columns are taken, so the "c" is due in column 80 and its eight-letter word
// moves down with it. A blank in column 1 does not count as a word break, since moving everything
// behind it would only leave an empty row.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineChatWrapTest,
    ::testing::Values(LineWrapCase{"LastWordMoves",
                                   std::string(70, 'a') + " " + std::string(8, 'b'), 'c',
                                   std::string(70, 'a'), "bbbbbbbbc"},
                      LineWrapCase{"NoBlankLandsInColumn80", std::string(79, 'a'), 'b',
                                   std::string(79, 'a') + "b", ""},
                      LineWrapCase{"BlankInColumn1DoesNotCount", " " + std::string(78, 'a'), 'b',
                                   " " + std::string(78, 'a') + "b", ""},
                      // The blank goes to column 80, where the screen wraps, and then its line end.
                      LineWrapCase{"BlankInColumn79IsWrittenWithItsLineEnd",
                                   std::string(78, 'a') + " ", 'b', std::string(78, 'a'), "", "b"},
                      LineWrapCase{"NotInColumn80JustWrites", "abc", 'd', "abcd", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
