/*
 * Puts DoorReadKey and DoorReadLine through waits on a modelled clock, with keys from the sysop's
 * keyboard and bytes from a serial peer. A test schedules its input with the host, calls the
 * reader inside Run, and then compares the key or line, the screen rows and the bytes the caller
 * got. Run gives nullopt when the reader returned and an exit code when the program ended, which
 * tells expiry, lost carrier and F9 from an ordinary key. Elapsed time and recorded sleeps are
 * checked as well, so a change in polling can fail a test whose keys are still right.
 */
#include "input/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session.h"
#include "input/session_clock.h"
#include "serial/com_port.h"
#include "support/door_test.h"
#include "terminal/output.h"

namespace {

// A global because the exit procedure is a plain function without access to the fixture. It keeps
// its value between tests, so the fixture's constructor sets it back to zero.
int exitProcedureRuns = 0;
void CountExitProcedure() {
  ++exitProcedureRuns;
}

class KeyInputTest : public DoorTest {
 protected:
  KeyInputTest() {
    machine.screen.Window(1, 1, 80, 23);
    host.SetTimeOfDay(10, 0, 0);
    session.startHour = 10;
    exitProcedureRuns = 0;
    pc::AddExitProc(CountExitProcedure);
  }
  void Remote() {
    session.baudRate = 9600;
    session.comPort = 1;
    ComOpen(1);
  }
  // The time left starts at offset 65, column 66. substr throws if the row is shorter than that,
  // so call this only once the status line has been drawn.
  std::string TimeLeftShown() { return Row(25).substr(65); }
  // Waits out the three idle periods, waking at most once in 30 seconds.
  void ExpectWakesOnlyWhenACheckIsDue() {
    const int64_t start = host.now;
    EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
    const int64_t waited = host.now - start;
    EXPECT_GE(waited, Seconds(3 * 61 + 1));
    // Three periods of 61 s and the 1 s pause make 184 s, which allows six sleeps. A wait that
    // polled would record far more.
    EXPECT_LE(static_cast<int64_t>(host.idles.size()), waited / Seconds(30));
  }
  int64_t Seconds(int64_t s) { return s * 1000; }
};

TEST_F(KeyInputTest, LocalKeyIsReturned) {
  PressKeys("a");
  uint8_t key = 0;
  EXPECT_EQ(Run([&] { key = DoorReadKey(); }), std::nullopt);
  EXPECT_EQ(key, 'a');
}

TEST_F(KeyInputTest, StatusClockIsRefreshedAfter61Seconds) {
  session.minutesLeft = 30;
  // Starting at 10:00:59 separates the 61-second rule from the turn of the minute. At 10:01:59 a
  // minute has turned, yet 30 is still shown; the refresh at 10:02:00 counts two minutes since
  // 10:00 and goes straight to 28.
  host.SetTimeOfDay(10, 0, 59);
  host.At(host.now + Seconds(60), [&] { EXPECT_EQ(TimeLeftShown(), "Time Left : 30"); });
  host.At(host.now + Seconds(62), [&] {
    EXPECT_EQ(TimeLeftShown(), "Time Left : 28");
    PressKeys("k");
  });
  Run([] { DoorReadKey(); });
  EXPECT_EQ(TimeLeftShown(), "Time Left : 28");
}

TEST_F(KeyInputTest, ThreeIdlePeriodsEndTheSession) {
  const int64_t start = host.now;
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  // Three periods of 61 seconds each, then the one-second pause.
  EXPECT_GE(host.now - start, Seconds(3 * 61 + 1));
  EXPECT_LT(host.now - start, Seconds(3 * 61 + 3));
  // The window ends at row 23, so the message is written there and the line end after it scrolls
  // it up to row 22.
  EXPECT_EQ(Row(22), "Keyboard input time has expired!");
  EXPECT_EQ(host.pauses, std::vector<int>{1000});
  EXPECT_EQ(exitProcedureRuns, 1);
}

// Nothing the wait looks at by the clock is due before the next minute check: a door at a
// prompt sleeps until then, local or remote.
TEST_F(KeyInputTest, AWaitingDoorWakesOnlyWhenACheckIsDue) {
  ExpectWakesOnlyWhenACheckIsDue();
}

TEST_F(KeyInputTest, AWaitingRemoteDoorWakesOnlyWhenACheckIsDue) {
  Remote();
  ExpectWakesOnlyWhenACheckIsDue();
}

// A wait that begins right after the door has sent a prompt sleeps from its first idle pass on
// until something is due, as later passes do.
TEST_F(KeyInputTest, AWaitRightAfterAPromptSleepsUntilTheCallerKeys) {
  Remote();
  host.At(host.now + Seconds(20), [&] { peer().Send("y"); });
  uint8_t key = 0;
  Run([&] {
    DoorWrite("Enter a Scrivlet? (Y/N) ");
    key = DoorReadKey();
  });
  EXPECT_EQ(key, 'y');
  EXPECT_EQ(host.idles.size(), 1u) << "the first idle pass slept " << host.idles.front() << " ms";
}

// The status line drawn at a minute check is no idle look at the clock: the wait sleeps from one
// check to the next, as it does from its start to the first.
TEST_F(KeyInputTest, AWaitSleepsFromOneMinuteCheckToTheNext) {
  Remote();
  host.At(host.now + Seconds(130), [&] { peer().Send("y"); });
  Run([] { DoorReadKey(); });
  // The list holds the sleeps as asked for and not as slept: the third begins at 122 s and is cut
  // short by the key at 130 s, but still counts as 61 s.
  EXPECT_EQ(host.idles, (std::vector<int64_t>{Seconds(61), Seconds(61), Seconds(61)}));
}

// With the last minute left the wait sleeps only until the session clock's minute turns.
TEST_F(KeyInputTest, TheLastMinuteEndsTheSessionAsItTurns) {
  session.minutesLeft = 2;
  // The first check falls at 10:01:31, and another 61 s sleep would last until 10:02:32. The
  // session has to end at 10:02:00, so the second sleep must be shortened to 29 s.
  host.SetTimeOfDay(10, 0, 30);
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(22), "Sorry, your time has expired!");
  // Two minutes after entry, then the one-second pause.
  EXPECT_GE(host.now, (10 * 3600 + 2 * 60 + 1) * 1000LL);
  EXPECT_LT(host.now, (10 * 3600 + 2 * 60 + 2) * 1000LL);
}

TEST_F(KeyInputTest, RemoteInactivityMessageReachesTheCaller) {
  Remote();
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  // Both line ends are sent in grey on black, with the yellow set again after them.
  EXPECT_EQ(peer().TakeReceived(),
            "\x1B[23;1H\x1B[0;1;33;40m\x1B[0;37;40m\r\n\x1B[0;1;33;40m"
            "Keyboard input time has expired!\x1B[0;37;40m\r\n\x1B[0;1;33;40m");
}

TEST_F(KeyInputTest, AKeyStartsANewInactivityPeriod) {
  const int64_t start = host.now;
  // At 150 s two idle periods have passed and the third is running. If the count were not reset by
  // the key, the second wait would end after one period instead of three.
  host.At(start + Seconds(150), [&] { PressKeys("x"); });
  Run([] { DoorReadKey(); });
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_GE(host.now - start, Seconds(150 + 3 * 61));
}

TEST_F(KeyInputTest, TimeLimitEndsAfterF6TakesTheTimeAway) {
  session.minutesLeft = 5;
  // One minute of the session has gone by at 10:01, yet minutesLeft ends as 0 and not -1: F6 takes
  // its five minutes from the field, and the elapsed time is not written into it.
  host.SetTimeOfDay(10, 1, 0);
  PressExtended(pc::scan::kF6);
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(session.minutesLeft, 0);
  EXPECT_EQ(Row(22), "Sorry, your time has expired!");
  EXPECT_EQ(host.pauses, std::vector<int>{1000});
  EXPECT_EQ(exitProcedureRuns, 1);
}

TEST_F(KeyInputTest, AWaitingKeyIsReturnedWithoutTheTimeLimitTest) {
  session.minutesLeft = 0;
  PressKeys("q");
  uint8_t key = 0;
  EXPECT_EQ(Run([&] { key = DoorReadKey(); }), std::nullopt);
  EXPECT_EQ(key, 'q');
}

TEST_F(KeyInputTest, F6AndF7RedrawTheTimeLeft) {
  session.minutesLeft = 30;
  PressExtended(pc::scan::kF7);
  // The new time must show one second after the key, long before the 61-second refresh. The sum is
  // 30 + 5 = 35, and two F6 keys then bring it to 25.
  host.After(Seconds(1), [&] {
    EXPECT_EQ(TimeLeftShown(), "Time Left : 35");
    PressExtended(pc::scan::kF6);
    PressExtended(pc::scan::kF6);
  });
  host.After(Seconds(2), [&] {
    EXPECT_EQ(TimeLeftShown(), "Time Left : 25");
    PressKeys("z");
  });
  Run([] { DoorReadKey(); });
  EXPECT_EQ(session.minutesLeft, 25);
}

TEST_F(KeyInputTest, WaitAcrossMidnight) {
  session.startHour = 23;
  session.startMinute = 58;
  session.minutesLeft = 30;
  host.SetTimeOfDay(23, 59, 30);
  // The refresh at 00:00:31 finds two minutes gone since 23:58, hence 28. The key comes at
  // 00:01:00, when a third has passed, but no further refresh is due by then.
  host.At(host.now + Seconds(90), [&] { PressKeys("m"); });
  uint8_t key = 0;
  EXPECT_EQ(Run([&] { key = DoorReadKey(); }), std::nullopt);
  EXPECT_EQ(key, 'm');
  EXPECT_EQ(TimeLeftShown(), "Time Left : 28") << "refreshed at 00:00:31 by the 61-second rule";
}

TEST_F(KeyInputTest, InactivityAcrossMidnight) {
  // Midnight falls within the first idle period. Elapsed time taken as a plain difference of times
  // of day would turn negative there, and the limit would come far too late.
  host.SetTimeOfDay(23, 59, 0);
  session.startHour = 23;
  session.startMinute = 59;
  const int64_t start = host.now;
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_LT(host.now - start, Seconds(3 * 61 + 3));
}

TEST_F(KeyInputTest, CarrierLostAtTheStartOfAWait) {
  Remote();
  peer().carrier = false;
  // The carrier test comes before the reading of bytes, so this waiting byte does not save the
  // session. There is no pause after the message, unlike after the two time limits.
  peer().Send("x");
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(22), "Loss of Carrier Detected!  Returning to BBS!");
  EXPECT_TRUE(host.pauses.empty());
  EXPECT_EQ(exitProcedureRuns, 1);
}

TEST_F(KeyInputTest, HangUpDuringAWaitIsNoticedByTheInactivityLimit) {
  Remote();
  // DoorReadKey tests the carrier as a wait begins and not while it lasts, so the session runs on
  // until the inactivity limit. The split-screen chat does notice a hang-up in the middle of a
  // wait.
  host.After(Seconds(10), [&] { peer().carrier = false; });
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(22), "Keyboard input time has expired!");
}

TEST_F(KeyInputTest, RateWithoutAnOpenPortEndsAtTheFirstWait) {
  // A rate above zero makes the session remote, and a port that did not open has no carrier to
  // show.
  session.baudRate = 2400;
  session.comPort = 7;
  ComOpen(session.comPort);
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(22), "Loss of Carrier Detected!  Returning to BBS!");
}

TEST_F(KeyInputTest, LocalKeyGoesBeforeAWaitingCallerByte) {
  Remote();
  peer().Send("c");
  host.After(Seconds(1), [&] { PressKeys("L"); });
  // Both are waiting when the next wait starts.
  host.After(Seconds(1), [&] {});
  std::string keys;
  Run([&] {
    // The scripted events happen only as the modelled clock moves, and polling the keyboard moves
    // it. The first loop lets the caller's byte arrive and the second the sysop's key, so both are
    // waiting before the first read.
    while (!ComCharReady())
      pc::KeyPressed();
    while (!pc::KeyPressed()) {
    }
    keys.push_back(static_cast<char>(DoorReadKey()));
    keys.push_back(static_cast<char>(DoorReadKey()));
  });
  EXPECT_EQ(keys, "Lc");
}

TEST_F(KeyInputTest, CallerByteZeroIsAKey) {
  Remote();
  peer().Send(std::string(1, '\0'));
  // Starts as 1 so that a returned zero can be told from no key at all. A zero from the PC
  // keyboard announces an extended key, but from the caller it is a key itself.
  uint8_t key = 1;
  Run([&] { key = DoorReadKey(); });
  EXPECT_EQ(key, 0);
}

TEST_F(KeyInputTest, F9EndsAtOnceWithExitCodeZero) {
  Remote();
  PressExtended(pc::scan::kF9);
  EXPECT_EQ(Run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(exitProcedureRuns, 1);
  EXPECT_EQ(Row(23), "");
  EXPECT_TRUE(host.pauses.empty());
}

TEST_F(KeyInputTest, HomeFlipsThePageWithBothRowsCleared) {
  // The long name reaches across the gap behind "Take 5 Minutes" on the help page, so letters left
  // over from an uncleared row would show there.
  session.userName = std::string(40, 'U');
  PressExtended(pc::scan::kHome);
  host.After(Seconds(1), [&] {
    EXPECT_EQ(Row(24),
              " [F6] Take 5 Minutes         [ALT]+[D] Drop To DOS              [F9] Quit Door");
    EXPECT_EQ(Row(25), " [F7] Give 5 Minutes         [F10] Chat Mode");
    PressExtended(pc::scan::kHome);
  });
  host.After(Seconds(2), [&] { PressKeys("k"); });
  Run([] { DoorReadKey(); });
  EXPECT_FALSE(session.statusHelpShown);
  EXPECT_EQ(Row(24).substr(0, 41), " " + std::string(40, 'U'));
}

TEST_F(KeyInputTest, OtherExtendedKeysDoNothing) {
  PressExtended(pc::scan::kF1);
  PressKeys("k");
  uint8_t key = 0;
  Run([&] { key = DoorReadKey(); });
  EXPECT_EQ(key, 'k');
}

TEST_F(KeyInputTest, GivesUpTimeSlicesWhileIdleUnderAHost) {
  session.multitasker = 2;
  host.After(Seconds(1), [&] { PressKeys("k"); });
  Run([] { DoorReadKey(); });
  EXPECT_FALSE(machine.dos.releaseCalls.empty());
}

// What a caller's terminal sends, in pieces that arrive ms apart on the modelled clock.
struct SentPiece {
  int64_t afterMs;
  std::string bytes;
};

struct CallerKeysCase {
  const char* name;
  std::vector<SentPiece> sent;
  std::string keys;  // what DoorReadKey gives, key after key
};

void PrintTo(const CallerKeysCase& keys, std::ostream* out) {
  *out << keys.name;
}

class CallerKeysTest : public KeyInputTest, public ::testing::WithParamInterface<CallerKeysCase> {};

// A cursor or function key is one key press, taken as one ESC; an ESC after which nothing comes
// for a while, or a byte that no sequence goes on with, is a key of its own.
TEST_P(CallerKeysTest, AnEscapeSequenceIsOneKey) {
  Remote();
  int64_t at = 0;
  for (const SentPiece& piece : GetParam().sent) {
    // The times are gaps between pieces, so they are added up: 1, 30 and 1000 ms arrive at 1, 31
    // and 1031 ms.
    at += piece.afterMs;
    host.After(at, [this, bytes = piece.bytes] { peer().Send(bytes); });
  }
  std::string keys;
  Run([&] {
    // Reads exactly as many keys as are expected. If the door gives fewer, the wait runs into the
    // inactivity limit and the comparison fails instead of hanging.
    while (keys.size() < GetParam().keys.size())
      keys.push_back(static_cast<char>(DoorReadKey()));
  });
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(ComCharReady()) << "no byte is left over";
}

// A gap of 30 ms still belongs to the sequence, while after 1000 ms the ESC stands alone; the "O"
// of "Oscar" is then text and not the start of a function key. CR, an eight-bit letter or another
// ESC can't continue a sequence, so they count as keys themselves. An Enter inside an unfinished
// sequence is kept, but the "12" before it is lost.
INSTANTIATE_TEST_SUITE_P(
    Keys, CallerKeysTest,
    ::testing::Values(
        CallerKeysCase{"CursorUp", {{1, "\x1B[Ak"}}, "\x1Bk"},
        CallerKeysCase{"FunctionKeyWithParameters", {{1, "\x1B[20~\x1B[1;5Ck"}}, "\x1B\x1Bk"},
        CallerKeysCase{"SingleShiftFunctionKey", {{1, "\x1BOPk"}}, "\x1Bk"},
        CallerKeysCase{"AltKey",
                       {{1,
                         "\x1B"
                         "dk"}},
                       "\x1Bk"},
        CallerKeysCase{"ConsoleFunctionKey", {{1, "\x1B[[Ak"}}, "\x1Bk"},
        CallerKeysCase{"SplitByAShortGap", {{1, "\x1B"}, {30, "[A"}, {1000, "k"}}, "\x1Bk"},
        CallerKeysCase{"LoneEscapeThenText", {{1, "\x1B"}, {1000, "Oscar"}}, "\x1BOscar"},
        CallerKeysCase{"EscapeThenEnter", {{1, "\x1B\r"}}, "\x1B\r"},
        CallerKeysCase{"EscapeThenAnEightBitLetter", {{1, "\x1B\x82"}}, "\x1B\x82"},
        CallerKeysCase{"EscapeTwice", {{1, "\x1B\x1B[B"}}, "\x1B\x1B"},
        CallerKeysCase{"EnterEndsAnUnfinishedSequence", {{1, "\x1B[12\r"}}, "\x1B\r"}),
    [](const ::testing::TestParamInfo<CallerKeysCase>& info) { return info.param.name; });

// A caller who sends a sequence that goes on and on still gets keys back, as text.
TEST_F(KeyInputTest, AnEndlessSequenceDoesNotHoldTheWait) {
  Remote();
  // Digits are parameters and never finish the sequence, so the reader needs a limit of its own.
  // Once that is reached the ESC is given back, and the digits still to come are read as ordinary
  // keys.
  peer().Send("\x1B[" + std::string(2000, '1'));
  std::string keys;
  Run([&] {
    keys.push_back(static_cast<char>(DoorReadKey()));
    keys.push_back(static_cast<char>(DoorReadKey()));
  });
  EXPECT_EQ(keys,
            "\x1B"
            "1");
}

class ReadLineTest : public KeyInputTest {
 protected:
  // The sysop's keys are all buffered before the read begins. Tests of the caller's typing pass an
  // empty string here and send through the peer instead.
  std::string ReadLine(const std::string& keys, int16_t maxLength) {
    PressKeys(keys);
    std::string line;
    Run([&] { DoorReadLine(line, maxLength); });
    return line;
  }
};

TEST_F(ReadLineTest, EndsAtCrWhichIsNotStored) {
  EXPECT_EQ(ReadLine("hello\r", 79), "hello");
  EXPECT_EQ(Row(1), "hello");
  EXPECT_EQ(machine.screen.WhereY(), 2);
}

TEST_F(ReadLineTest, BackspaceOnEmptyLineDoesNothing) {
  Remote();
  EXPECT_EQ(ReadLine("\b\bab\b\bc\r", 79), "c");
  // The first two backspaces send nothing, so the output starts with "ab". Each of the next two
  // sends \b, blank, \b, which makes 2 + 3 + 3 = 8 bytes.
  EXPECT_EQ(peer().TakeReceived().substr(0, 8), "ab\b \b\b \b");
}

TEST_F(ReadLineTest, KeysPastTheLimitAreDropped) {
  EXPECT_EQ(ReadLine("abcdef\r", 3), "abc");
  EXPECT_EQ(Row(1), "abc");
}

TEST_F(ReadLineTest, LimitZeroOrBelowMeans80) {
  for (int16_t limit : {0, -4}) {
    EXPECT_EQ(ReadLine(std::string(90, 'x') + "\r", limit).size(), 80u) << limit;
  }
}

TEST_F(ReadLineTest, ControlBytesAreDroppedAsTyped) {
  Remote();
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  peer().Send(std::string("a\x1B[2Jb\x1A\0c\t\r", 12));
  EXPECT_EQ(ReadLine("", 79), "abc");
  EXPECT_EQ(peer().TakeReceived(), "abc\x1B[0;37;40m\r\n\x1B[0;37;40m");
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += piece;
  return text;
}

struct TypedLine {
  const char* name;
  std::string sent;
  std::string line;
};
void PrintTo(const TypedLine& c, std::ostream* os) {
  *os << c.name;
}

class CallerLineTest : public ReadLineTest, public ::testing::WithParamInterface<TypedLine> {};

// What the caller's terminal sends for its keys, and the line that is left of it.
TEST_P(CallerLineTest, KeepsOnlyWhatWasTyped) {
  Remote();
  peer().Send(GetParam().sent);
  EXPECT_EQ(ReadLine("", 79), GetParam().line);
  // Comparing the whole output shows that no byte of a dropped sequence was echoed, since that
  // would move the caller's cursor or leave stray letters.
  EXPECT_EQ(peer().TakeReceived(), GetParam().line + "\x1B[0;37;40m\r\n\x1B[0;37;40m");
}

// ESC with a printable character is an Alt key and takes that character along, so "zq" leaves "q".
// ESC before a backspace takes nothing: the backspace acts on an empty line and "zq" stays. LF
// alone ends the line, and in a CR LF the line already ends at the CR.
INSTANTIATE_TEST_SUITE_P(
    Keys, CallerLineTest,
    ::testing::Values(TypedLine{"CursorKeys", "ab\x1B[Dcd\x1BOB\r", "abcd"},
                      TypedLine{"ParametersAndIntermediates", "\x1B[1;5A\x1B[?25h\x1B[ qx\r", "x"},
                      TypedLine{"EscapeTwiceStartsAgain", "\x1B\x1B[Cy\r", "y"},
                      TypedLine{"EscapeBeforeAControlKey", "\x1B\bzq\r", "zq"},
                      TypedLine{"AltKey", "\x1Bzq\r", "q"},
                      TypedLine{"EnterInsideASequence", "ok\x1B[12\r", "ok"},
                      TypedLine{"LfAloneIsEnter", "lf\nnext", "lf"},
                      TypedLine{"CrLfIsOneEnter", "\r\nafter\r", ""}),
    [](const ::testing::TestParamInfo<TypedLine>& info) { return info.param.name; });

TEST_F(ReadLineTest, TextAfterALoneEscapeIsKept) {
  Remote();
  peer().Send("\x1B");
  host.After(1000, [this] { peer().Send("Oscar\r"); });
  EXPECT_EQ(ReadLine("", 79), "Oscar");
}

TEST_F(ReadLineTest, TheLfOfACrLfIsNoKeyOfTheNextRead) {
  Remote();
  // The first read ends at its CR with the LF still to come, so the door has to remember the CR
  // from one call to the next and skip that LF. The last LF follows another LF and not a CR, so it
  // comes back as 13.
  peer().Send("one\r\ntwo\r\n\n");
  std::string first, second;
  uint8_t key = 0;
  Run([&] {
    DoorReadLine(first, 79);
    DoorReadLine(second, 79);
    key = DoorReadKey();
  });
  EXPECT_EQ(first, "one");
  EXPECT_EQ(second, "two");
  EXPECT_EQ(key, 13) << "an LF after the LF of a CR LF is an Enter of its own";
}

// Bytes that give no output must not cost a BIOS tick each: the door reads on while its ring
// holds bytes, and the line keeps them coming.
TEST_F(ReadLineTest, BytesThatGiveNoOutputAreReadWithoutWaiting) {
  Remote();
  // That is 3000 + 600 * 7 = 7200 bytes without output before "done". At a tick of about 55 ms for
  // each byte, reading them would take over six minutes.
  peer().Send(std::string(3000, '\0') + Repeated("\x1B[A\x1BOB\x01", 600) + "done\r");
  const int64_t start = host.now;
  EXPECT_EQ(ReadLine("", 79), "done");
  EXPECT_LT(host.now - start, 55) << "less than a tick";
}

TEST_F(ReadLineTest, TheSysopsEscapeAndBracketAreTyped) {
  // Only the caller's bytes are joined into sequences. From the keyboard ESC is a single key,
  // which the line drops, and the two characters after it are kept.
  EXPECT_EQ(ReadLine("\x1B[D\r", 79), "[D");
}

TEST_F(ReadLineTest, DeleteErasesOnBothScreens) {
  Remote();
  EXPECT_EQ(ReadLine("teh\x7F\x7F"
                     "he\r",
                     79),
            "the");
  EXPECT_EQ(Row(1), "the");
  // Two erasures leave "t", and "he" completes "the". The bytes add up to 3 + 3 + 3 + 2 = 11.
  EXPECT_EQ(peer().TakeReceived().substr(0, 11), "teh\b \b\b \bhe");
}

}  // namespace
