/*
 * Tests how the door finds out whether a caller's terminal understands ANSI: it asks for the
 * cursor position and waits for the report. The caller is simulated, with answers scheduled on the
 * fixture's modelled clock, so waits of seconds can be compared with host.now. A valid answer is
 * followed by a phase in which the rest of the report is thrown away, and several tests look at
 * where that phase ends. Run gives the exit code if the program ended, otherwise nothing.
 */
#include "input/ansi_detect.h"

#include <gtest/gtest.h>

#include "input/input_fixture.h"

namespace {

// After the cursor position request come four times backspace, blank, backspace: a terminal that
// does not know the sequence may print its four characters, and these wipe them out again.
const std::string kRequest = "\x1B[6n\b \b\b \b\b \b\b \b";
constexpr int64_t kMicrosPerTick = 54925;  // 65536 / 1.19318 MHz

struct DetectCase {
  const char* name;
  int32_t rate;
  int64_t answerAtMs;  // -1: no answer
  std::string answer;
  bool answered;
  // A valid answer adds 18 ticks of silence, 988 ms, after the report: one at 100 ms ends the
  // detection at about 1088. A garbled one adds nothing, so the wait ends at 1000 when its first
  // byte is no ESC.
  int64_t waitedMs;  // the modelled time the detection took, within two ticks
};

void PrintTo(const DetectCase& detect, std::ostream* out) {
  *out << detect.name;
}

class DetectAnsiTest : public InputTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(DetectAnsiTest, AnswerAndWaitFollowTheRate) {
  const DetectCase& detect = GetParam();
  ConnectCaller(detect.rate, false);
  if (detect.answerAtMs >= 0) CallerSendsAt(detect.answerAtMs, detect.answer);
  const int64_t start = host.now;
  bool answered = false;
  EXPECT_EQ(Run([&] { answered = DetectAnsi(); }), std::nullopt);
  EXPECT_EQ(answered, detect.answered);
  EXPECT_NEAR(static_cast<double>(host.now - start), static_cast<double>(detect.waitedMs),
              2 * kMicrosPerTick / 1000.0);
  EXPECT_EQ(peer().received, kRequest);
  // Detection only reports its finding; what the caller chose for the session stays as it was.
  EXPECT_FALSE(session.ansiEnabled);
  if (detect.answered) {
    EXPECT_FALSE(ComCharReady()) << "the report is thrown away whole";
  }
}

// 18 ticks a second of 54.925 ms: 6 s are 108 ticks (5932 ms), 3 s are 54 (2966 ms), 1 s is 18.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectAnsiTest,
    ::testing::Values(
        DetectCase{"NoAnswerBelow2400Waits6s", 1200, -1, "", false, 108 * kMicrosPerTick / 1000},
        DetectCase{"NoAnswerAt2400Waits3s", 2400, -1, "", false, 54 * kMicrosPerTick / 1000},
        DetectCase{"AnswerAfter5sIsInTimeBelow2400", 1200, 5500, "\x1B[12;1R", true,
                   5500 + 18 * kMicrosPerTick / 1000},
        DetectCase{"AnswerAfter3sIsLateAt2400", 19200, 3500, "\x1B[12;1R", false,
                   54 * kMicrosPerTick / 1000},
        DetectCase{"GarbledAnswerIsNoAnsi", 2400, 1000, "12;1R", false, 1000},
        DetectCase{"QuickAnswer", 2400, 100, "\x1B[1;1R", true, 100 + 18 * kMicrosPerTick / 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetectAnsiTest, LocalSessionAnswersTrueAtOnceAndSendsNothing) {
  const int64_t start = host.now;
  EXPECT_TRUE(DetectAnsi());
  EXPECT_EQ(host.now, start);
  EXPECT_EQ(Row(1), "");
}

TEST_F(DetectAnsiTest, BytesWaitingBeforeTheRequestAreThrownAway) {
  ConnectCaller(2400, true);
  peer().Send("zz");
  CallerSendsAt(500, "\x1B[3;4R");
  bool answered = false;
  Run([&] {
    // Waits until the bytes have reached the door. If DetectAnsi started earlier, its clearing
    // would find nothing and a z could be taken for the answer.
    while (!ComCharReady())
      pc::KeyPressed();
    answered = DetectAnsi();
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ComCharReady());
}

TEST_F(DetectAnsiTest, ACallerWhoKeepsSendingDoesNotHoldTheDoor) {
  ConnectCaller(2400, true);
  // The function schedules itself again through its own reference, so a byte comes every 200 ms
  // and the second of silence that normally ends the throwing away never occurs.
  std::function<void()> sendForever = [&] {
    peer().Send("x");
    host.After(200, sendForever);
  };
  CallerSendsAt(100, "\x1B");
  host.After(300, sendForever);
  bool answered = false;
  const int64_t start = host.now;
  Run([&] { answered = DetectAnsi(); });
  EXPECT_TRUE(answered);
  // The report is thrown away for three seconds at most; what comes later is chat text.
  EXPECT_NEAR(static_cast<double>(host.now - start), 100 + 54.0 * kMicrosPerTick / 1000,
              2 * kMicrosPerTick / 1000.0);
}

TEST_F(DetectAnsiTest, ALongAnswerIsThrownAwayWhole) {
  ConnectCaller(2400, true);
  // The report is 41 bytes long, far more than a real position needs, and must not leave a tail
  // behind that chat would show as text.
  CallerSendsAt(100, "\x1B[" + std::string(38, '9') + "R");
  bool answered = false;
  Run([&] { answered = DetectAnsi(); });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ComCharReady());
}

// The sysop who starts typing right after F10 must not stop the clock of the wait: the keys
// stay for chat, and a terminal that does not answer still gets line mode after 3 seconds.
TEST_F(DetectAnsiTest, KeysTypedAheadByTheSysopDoNotStopTheWait) {
  ConnectCaller(2400, false);
  PressKeys("hello");
  const int64_t start = host.now;
  bool answered = true;
  EXPECT_EQ(Run([&] { answered = DetectAnsi(); }), std::nullopt);
  EXPECT_FALSE(answered);
  EXPECT_NEAR(static_cast<double>(host.now - start), 54.0 * kMicrosPerTick / 1000,
              2 * kMicrosPerTick / 1000.0);
  EXPECT_TRUE(machine.keyboard.HasKey());
}

TEST_F(DetectAnsiTest, CarrierLossWhileWaitingEndsSilently) {
  ConnectCaller(2400, true);
  host.After(1000, [this] { peer().carrier = false; });
  EXPECT_EQ(Run([] { DetectAnsi(); }), 0);
  EXPECT_EQ(peer().received, kRequest);
}

TEST_F(DetectAnsiTest, WaitForByteGivesTheByteOrMinusOne) {
  ConnectCaller(2400, true);
  // 0xFF must come back as 255: kept in a signed byte it would be -1 and look like no answer.
  CallerSendsAt(500, "\xFF");
  int16_t first = 0, second = 0;
  Run([&] {
    first = WaitForByte(1);
    second = WaitForByte(1);
  });
  EXPECT_EQ(first, 0xFF);
  EXPECT_EQ(second, -1);
}

}  // namespace
