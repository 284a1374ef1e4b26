#include "host/line/host_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "e2e/door_process.h"
#include "host/line/line_test_support.h"
#include "host/system/signals.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "support/param_name.h"
#include "support/scripted_host.h"
#include "support/text_count.h"

namespace host {
namespace {

using namespace std::string_literals;

// The UART's pump while the door is busy: it looks at the line again, then takes all.
std::string Drain(HostLine& line) {
  line.LookAgain();
  std::string bytes;
  uint8_t byte;
  while (line.Receive(byte))
    bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// One pass of the host's wait over the line.
void WaitForInput(HostLine& line) {
  WaitSet set;
  line.AddWaits(set, false);
  WaitOnce(set, 1000);
  line.Serve(set);
}

// How long a line may stay full before its caller counts as gone: the driver's send budget of
// 2160 BIOS ticks, the two minutes a byte may wait.
constexpr int64_t kSendBudgetMs = 118'639;

void Send(HostLine& line, const std::string& bytes) {
  for (unsigned char byte : bytes)
    line.Transmit(byte);
}

// The door's end of a socketpair as an fd: line; the test plays the caller on the other end.
// The modelled PC's clock is the one the line measures a full line by.
class SocketLine : public ::testing::Test {
 protected:
  explicit SocketLine(bool telnet = false, CharsetSetting charset = CharsetSetting::kCp437) {
    pc::Machine::MakeCurrent(&machine_);
    InstallSignalHandlers();
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    LineForm form;
    form.kind = LineKind::kFd;
    form.fd = fds_[0];
    form.telnet = telnet;
    form.charset = charset;
    form.text = "fd:" + std::to_string(fds_[0]);
    line_ = std::make_unique<HostLine>(form, "SCRIVLET_COM1", context_);
  }
  ~SocketLine() override {
    line_.reset();
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    pc::Machine::MakeCurrent(nullptr);
  }
  // Writes until the line takes no more: the caller has read nothing.
  void FillTheLine() {
    const std::string block(HostLine::kGatherLimit, 'z');
    for (int sent = 0; line_->TransmitterReady() && sent < 1024; ++sent)
      Send(*line_, block);
    ASSERT_FALSE(line_->TransmitterReady());
  }
  // Reads all the caller can, while the door flushes as its wait finds room.
  std::string ReadAllSent() {
    std::string got;
    for (std::string more = ReadAvailable(caller()); !more.empty();
         more = ReadAvailable(caller())) {
      got += more;
      FlushWhenThereIsRoom();
    }
    return got;
  }
  // One pass of the host's wait for room on the line, then its flush.
  void FlushWhenThereIsRoom() {
    WaitSet set;
    line_->AddWaits(set, true);
    WaitOnce(set, 1000);
    line_->Serve(set);
    line_->Flush();
  }
  void HangUp() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int caller() const { return fds_[1]; }

  ScriptedHost host_;
  pc::Machine machine_{host_};
  OpenContext context_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<HostLine> line_;
};

TEST_F(SocketLine, HasNoCarrierUntilOpened) {
  EXPECT_FALSE(line_->Carrier());
  line_->Open();
  EXPECT_TRUE(line_->Carrier());
  EXPECT_TRUE(line_->ClearToSend());
}

TEST_F(SocketLine, GathersAScreenIntoOneWrite) {
  line_->Open();
  const std::string screen(2000, 'x');
  Send(*line_, screen);
  EXPECT_EQ(ReadAvailable(caller(), 0), "");
  line_->Flush();
  EXPECT_EQ(ReadAvailable(caller()), screen);
  EXPECT_EQ(line_->writeCalls(), 1);
}

TEST_F(SocketLine, WritesByItselfAtFourKib) {
  line_->Open();
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text.push_back(static_cast<char>('a' + i % 26));
  Send(*line_, text);
  EXPECT_EQ(ReadAvailable(caller()), text.substr(0, HostLine::kGatherLimit));
  line_->Flush();
  EXPECT_EQ(ReadAvailable(caller()), text.substr(HostLine::kGatherLimit));
  EXPECT_EQ(line_->writeCalls(), 2);
}

// A read that found all the caller sent leaves the line alone until the host's wait reports
// more or the UART looks again: the door must not spend a read per key on finding nothing.
TEST_F(SocketLine, ReadsAgainOnlyWhenTheWaitOrTheUartSaysSo) {
  line_->Open();
  WriteAll(caller(), "a");
  uint8_t byte;
  ASSERT_TRUE(line_->Receive(byte));
  EXPECT_FALSE(line_->Receive(byte));
  WriteAll(caller(), "b");
  EXPECT_FALSE(line_->Receive(byte));
  EXPECT_EQ(line_->readCalls(), 1);

  WaitForInput(*line_);
  ASSERT_TRUE(line_->Receive(byte));
  EXPECT_EQ(byte, 'b');
  WriteAll(caller(), "c");
  EXPECT_EQ(Drain(*line_), "c");
}

// The wait's poll watched the line for a hang-up as well: a key read right after it needs no
// look of its own, while a hang-up the wait saw still ends the line.
TEST_F(SocketLine, AKeyReadRightAfterTheWaitNeedsNoLookForAHangUp) {
  line_->Open();
  EXPECT_TRUE(line_->Carrier());
  const int looks = line_->hangupLooks();
  WriteAll(caller(), "k");
  WaitForInput(*line_);
  uint8_t byte;
  ASSERT_TRUE(line_->Receive(byte));
  EXPECT_FALSE(line_->Receive(byte));
  EXPECT_TRUE(line_->Carrier());
  EXPECT_EQ(line_->hangupLooks(), looks);

  WriteAll(caller(), "q");
  HangUp();
  WaitForInput(*line_);
  ASSERT_TRUE(line_->Receive(byte));
  EXPECT_FALSE(line_->Receive(byte));
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, FinishWritesTheRestAndLeavesTheBoardsDescriptorOpen) {
  line_->Open();
  Send(*line_, "bye");
  line_->Finish(1000);
  EXPECT_EQ(ReadAvailable(caller()), "bye");
  EXPECT_NE(fcntl(fds_[0], F_GETFD), -1);
  EXPECT_EQ(fcntl(fds_[0], F_GETFL) & O_NONBLOCK, 0);
}

// A BBS caller's terminal takes the door's bytes as the PC's terminals did: none is added or
// changed, clears and form feeds included, and nothing comes at the end.
TEST_F(SocketLine, AnAnsiBbsCallerGetsEveryByteAsTheDoorSentIt) {
  line_->Open();
  std::string bytes = "\x1B[2J\x0C" + std::string(80, 'x') + "\r\n\t";
  for (int byte = 0; byte < 256; ++byte)
    bytes.push_back(static_cast<char>(byte));
  Send(*line_, bytes);
  line_->Finish(1000);
  EXPECT_EQ(ReadAvailable(caller()), bytes);
}

TEST_F(SocketLine, ReceivesInOrderAsTheUartPulls) {
  line_->Open();
  WriteAll(caller(), "hello");
  uint8_t byte = 0;
  ASSERT_TRUE(line_->Receive(byte));
  EXPECT_EQ(byte, 'h');
  EXPECT_EQ(Drain(*line_), "ello");
  EXPECT_FALSE(line_->Receive(byte));
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(SocketLine, EndOfFileIsLostCarrierAfterTheLastBytes) {
  line_->Open();
  WriteAll(caller(), "y\r");
  HangUp();
  EXPECT_EQ(Drain(*line_), "y\r");
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, BrokenPipeIsLostCarrier) {
  line_->Open();
  HangUp();
  Send(*line_, "are you there?");
  line_->Flush();
  EXPECT_FALSE(line_->Carrier());
  EXPECT_FALSE(line_->outputPending());
  EXPECT_TRUE(line_->TransmitterReady());
}

TEST_F(SocketLine, HangupIsNoticedWithoutReading) {
  line_->Open();
  HangUp();
  line_->CheckHangup();
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, StuckCallerHoldsTheTransmitterInsteadOfLosingBytes) {
  line_->Open();
  const std::string block(HostLine::kGatherLimit, 'z');
  int sent = 0;
  while (line_->TransmitterReady() && sent < 64) {
    Send(*line_, block);
    ++sent;
  }
  EXPECT_FALSE(line_->TransmitterReady());
  EXPECT_TRUE(line_->Carrier());
  std::string got;
  while (got.size() < static_cast<std::size_t>(sent) * block.size()) {
    const std::string more = ReadAvailable(caller());
    if (more.empty()) break;
    got += more;
    FlushWhenThereIsRoom();
  }
  EXPECT_EQ(got.size(), static_cast<std::size_t>(sent) * block.size());
}

// A full line is written again only once the wait finds room on it: no write that fails.
TEST_F(SocketLine, AFullLineIsNotWrittenUntilTheWaitFindsRoom) {
  line_->Open();
  FillTheLine();
  const int writes = line_->writeCalls();
  for (int look = 0; look < 10; ++look) {
    EXPECT_FALSE(line_->TransmitterReady());
    line_->Flush();
  }
  EXPECT_EQ(line_->writeCalls(), writes);
  const std::size_t held = line_->outputHeld();
  ReadAvailable(caller());
  FlushWhenThereIsRoom();
  EXPECT_GT(line_->writeCalls(), writes);
  EXPECT_LT(line_->outputHeld(), held);
}

// Room that no wait reported is found all the same by a look now and then.
TEST_F(SocketLine, AFullLineIsLookedAtForRoomNowAndThen) {
  line_->Open();
  FillTheLine();
  EXPECT_FALSE(line_->TransmitterReady());
  const std::size_t held = line_->outputHeld();
  ReadAvailable(caller());
  host_.now += HostLine::kRoomLookMs - 1;
  EXPECT_FALSE(line_->TransmitterReady());
  EXPECT_EQ(line_->outputHeld(), held);
  host_.now += 1;
  line_->TransmitterReady();
  EXPECT_LT(line_->outputHeld(), held);
}

TEST_F(SocketLine, CallerWhoStaysFullForTheSendBudgetIsLostCarrier) {
  line_->Open();
  FillTheLine();
  host_.now += kSendBudgetMs - 1;
  EXPECT_FALSE(line_->TransmitterReady());
  EXPECT_TRUE(line_->Carrier());
  host_.now += 1;
  EXPECT_TRUE(line_->TransmitterReady());  // the byte goes nowhere
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, CallerWhoReadsSlowlyKeepsTheLine) {
  line_->Open();
  FillTheLine();
  host_.now += kSendBudgetMs - 1;
  ReadAvailable(caller());
  FlushWhenThereIsRoom();
  FillTheLine();
  host_.now += kSendBudgetMs - 1;
  EXPECT_FALSE(line_->TransmitterReady());
  EXPECT_TRUE(line_->Carrier());
}

// The driver reads the UART's status registers for every byte it sends, and the UART keeps what
// the line last answered. Whatever happens on the line must show at the very next read, with
// the PC's clock standing still.
class UartOnSocketLine;
struct StatusCase {
  const char* name;
  std::function<void(UartOnSocketLine&)> happen;
  bool carrier;
  bool transmitterEmpty;
};
void PrintTo(const StatusCase& event, std::ostream* out) {
  *out << event.name;
}

class UartOnSocketLine : public SocketLine, public ::testing::WithParamInterface<StatusCase> {
 public:
  UartOnSocketLine() {
    uart_.Connect(line_.get());
    uart_.Write(pc::uart_reg::kModemControl, pc::uart_bit::kMcrDtr | pc::uart_bit::kMcrRts);
  }
  void Send(const std::string& bytes) {
    for (unsigned char byte : bytes)
      uart_.Write(pc::uart_reg::kData, byte);
  }
  void FillTheLine() {
    const std::string block(HostLine::kGatherLimit, 'z');
    for (int sent = 0; TransmitterEmpty() && sent < 1024; ++sent)
      Send(block);
  }
  bool TransmitterEmpty() {
    return uart_.Read(pc::uart_reg::kLineStatus) & pc::uart_bit::kLsrThrEmpty;
  }
  bool Carrier() { return uart_.Read(pc::uart_reg::kModemStatus) & pc::uart_bit::kMsrDcd; }
  void TakeKeys() {
    uart_.Pump();
    while (uart_.Read(pc::uart_reg::kLineStatus) & pc::uart_bit::kLsrDataReady)
      uart_.Read(pc::uart_reg::kData);
  }
  void HangUp() { SocketLine::HangUp(); }
  void Wait(int64_t ms) { host_.now += ms; }
  void Type(const std::string& keys) { WriteAll(caller(), keys); }
  HostLine& line() { return *line_; }

 private:
  pc::Uart16550 uart_{[](bool) {}};
};

TEST_P(UartOnSocketLine, StatusRegistersShowWhatTheLineSaysAtOnce) {
  ASSERT_TRUE(Carrier());
  ASSERT_TRUE(TransmitterEmpty());
  GetParam().happen(*this);
  EXPECT_EQ(Carrier(), GetParam().carrier);
  EXPECT_EQ(TransmitterEmpty(), GetParam().transmitterEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Events, UartOnSocketLine,
    ::testing::Values(
        StatusCase{"Nothing", [](UartOnSocketLine&) {}, true, true},
        StatusCase{"BytesSent", [](UartOnSocketLine& t) { t.Send("hello"); }, true, true},
        StatusCase{"CallerReadsNothing", [](UartOnSocketLine& t) { t.FillTheLine(); }, true, false},
        StatusCase{"WriteToAClosedLine",
                   [](UartOnSocketLine& t) {
                     t.HangUp();
                     t.Send("are you there?");
                     t.line().Flush();
                   },
                   false, true},
        StatusCase{"CallerFullForTheSendBudget",
                   [](UartOnSocketLine& t) {
                     t.FillTheLine();
                     t.Wait(kSendBudgetMs);
                     t.TransmitterEmpty();  // the byte the driver gives up on
                   },
                   false, true},
        StatusCase{"HangUpAfterTheLastKeyTaken",
                   [](UartOnSocketLine& t) {
                     t.Type("k");
                     t.TakeKeys();
                     t.HangUp();
                     t.TakeKeys();
                   },
                   false, true}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// The bytes the driver writes to the UART reach the caller as the same bytes given to the line
// one by one do: in order, in the same writes (a gather of four KiB writes by itself).
class UartBytesOnSocketLine : public SocketLine, public ::testing::WithParamInterface<bool> {
 public:
  UartBytesOnSocketLine() : SocketLine(GetParam()) {
    uart_.Connect(line_.get());
    uart_.Write(pc::uart_reg::kModemControl, pc::uart_bit::kMcrDtr | pc::uart_bit::kMcrRts);
  }
  struct Got {
    std::string byItself, afterTheFlush;
    int writes;
    bool operator==(const Got&) const = default;
  };
  // What the caller got before the door's flush and after it, and in how many writes.
  Got Sent(const std::function<void(const std::string&)>& send, const std::string& text) {
    const int writesBefore = line_->writeCalls();
    send(text);
    Got got;
    got.byItself = ReadAvailable(caller());
    line_->Flush();
    got.afterTheFlush = ReadAvailable(caller());
    got.writes = line_->writeCalls() - writesBefore;
    return got;
  }

  pc::Uart16550 uart_{[](bool) {}};
};

TEST_P(UartBytesOnSocketLine, ReachTheCallerAsBytesGivenOneByOne) {
  line_->Open();
  line_->Flush();
  ReadAvailable(caller());  // what the line says as it opens
  std::string text;
  for (int i = 0; i < 9000; ++i)
    text.push_back(static_cast<char>(i % 300 == 299 ? 0xB0 + i % 3 : 'a' + i % 26));
  const auto throughTheUart = Sent(
      [this](const std::string& bytes) {
        for (unsigned char byte : bytes)
          uart_.Write(pc::uart_reg::kData, byte);
      },
      text);
  const auto givenOneByOne = Sent([this](const std::string& bytes) { Send(*line_, bytes); }, text);
  EXPECT_TRUE(throughTheUart == givenOneByOne);
  EXPECT_EQ(throughTheUart.writes, 3);
  EXPECT_EQ(throughTheUart.byItself.size(), 2 * HostLine::kGatherLimit);
  EXPECT_TRUE(throughTheUart.byItself + throughTheUart.afterTheFlush == text);
}

INSTANTIATE_TEST_SUITE_P(Lines, UartBytesOnSocketLine, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Telnet" : "Raw"; });

class AskingLine : public SocketLine {
 protected:
  AskingLine() : SocketLine(false, CharsetSetting::kAuto) {}
};

// The door ends at its next wait: the question must not hold the signal up, nor lose it.
TEST_F(AskingLine, ASignalEndsTheCharsetQuestionAndIsLeftForTheDoor) {
  line_->Open();
  std::raise(SIGTERM);
  const auto start = std::chrono::steady_clock::now();
  line_->LearnCaller();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(CallerCharset::kAnswerTimeoutMs / 2));
  EXPECT_EQ(TakeTerminateRequest(), SIGTERM);
  TakeWakeUps();
}

class TelnetLine : public SocketLine {
 protected:
  TelnetLine() : SocketLine(true) {}
};

constexpr char kIac = '\xFF';

TEST_F(TelnetLine, OffersEchoSuppressGoAheadAndBinary) {
  line_->Open();
  line_->Flush();
  EXPECT_EQ(ReadAvailable(caller()),
            "\xFF\xFB\x01"     // WILL ECHO
            "\xFF\xFB\x03"     // WILL SGA
            "\xFF\xFD\x03"     // DO SGA
            "\xFF\xFB\x00"     // WILL BINARY
            "\xFF\xFD\x00"s);  // DO BINARY
}

TEST_F(TelnetLine, FiltersTheCallersBytes) {
  line_->Open();
  line_->Flush();
  ReadAvailable(caller());
  const std::string fromCaller =
      "\xFF\xFD\x01"s                  // DO ECHO: what we offered
      "\xFF\xFB\x18"                   // WILL TERMINAL-TYPE: refused
      "\xFF\xFD\x1F"                   // DO NAWS: refused
      "a\xFF\xFF"                      // IAC IAC
      "b\r\0c\r\nd"                    // CR NUL, CR LF
      "\xFF\xFA\x18\x00xterm\xFF\xF0"  // a subnegotiation
      "\xFF\xF1"                       // NOP
      "e"s;
  WriteAll(caller(), fromCaller);
  EXPECT_EQ(Drain(*line_),
            "a\xFF"
            "b\rc\rde");
  line_->Flush();
  EXPECT_EQ(ReadAvailable(caller()), "\xFF\xFE\x18\xFF\xFC\x1F");  // DONT TTYPE, WONT NAWS
}

// Whatever its length and however the reads cut it, a subnegotiation gives the door nothing.
class LongSubnegotiation : public TelnetLine, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongSubnegotiation, IsDroppedWhole) {
  line_->Open();
  const std::string stream = "a\xFF\xFA\x18"s + std::string(GetParam(), 'A') +
                             "\xFF\xFF\r\x1B[2Jtyped inside\xFF\xF0"
                             "b\xFF\xFA\x18\x01\xFF\xF0"
                             "c"s;
  std::string got;
  // A caller's writes and the door's reads rarely meet at the subnegotiation's ends.
  for (std::size_t from = 0; from < stream.size(); from += 1000) {
    WriteAll(caller(), stream.substr(from, 1000));
    got += Drain(*line_);
  }
  EXPECT_EQ(got, "abc");
  EXPECT_TRUE(line_->Carrier());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongSubnegotiation,
                         ::testing::Values(0u, 100u, 16'383u, 16'384u, 70'000u),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::to_string(info.param) + "Bytes";
                         });

// Bytes that the line decodes to no data, sent until the socket holds no more, and what ends them.
struct EmptyBytes {
  const char* name;
  bool telnet;
  CharsetSetting charset;
  std::string opening;
  std::string repeated;
  std::string closing;
};
void PrintTo(const EmptyBytes& c, std::ostream* os) {
  *os << c.name;
}

class EmptyFlood : public SocketLine, public ::testing::WithParamInterface<EmptyBytes> {
 protected:
  EmptyFlood() : SocketLine(GetParam().telnet, GetParam().charset) {}
  // Fills the caller's side of the socket as far as it takes.
  void Flood() {
    WriteAll(caller(), GetParam().opening);
    fcntl(caller(), F_SETFL, fcntl(caller(), F_GETFL) | O_NONBLOCK);
    std::string block;
    while (block.size() < 4096)
      block += GetParam().repeated;
    while (write(caller(), block.data(), block.size()) > 0) {
    }
    fcntl(caller(), F_SETFL, fcntl(caller(), F_GETFL) & ~O_NONBLOCK);
  }
  int Unread() const {
    int bytes = 0;
    ioctl(fds_[0], FIONREAD, &bytes);
    return bytes;
  }
};

// A caller who sends such bytes faster than the door reads them: one look at the line reads a
// part and leaves the rest to the next, so that the door gets back to its wait in between; the
// key after them arrives all the same.
TEST_P(EmptyFlood, IsReadPartByPartBetweenTheWaits) {
  line_->Open();
  Flood();
  const int before = Unread();
  EXPECT_EQ(Drain(*line_), "");
  EXPECT_GT(Unread(), 0);
  EXPECT_LT(Unread(), before);
  WriteAll(caller(), GetParam().closing + "y");
  std::string got;
  for (int pass = 0; got.empty() && pass < 1000; ++pass) {
    WaitForInput(*line_);
    got += Drain(*line_);
  }
  EXPECT_EQ(got, "y");
}

INSTANTIATE_TEST_SUITE_P(
    Callers, EmptyFlood,
    ::testing::Values(
        EmptyBytes{"EndlessSubnegotiation", true, CharsetSetting::kCp437, "\xFF\xFA\x18"s, "x",
                   "\xFF\xF0"s},
        EmptyBytes{"TelnetCommandsAlone", true, CharsetSetting::kCp437, "", "\xFF\xF1"s, ""},
        EmptyBytes{"Utf8ContinuationBytes", false, CharsetSetting::kUtf8, "", "\x80"s, ""}),
    [](const ::testing::TestParamInfo<EmptyBytes>& info) { return info.param.name; });

// The byte after SB names the option, whatever it is: 255 is no IAC there.
TEST_F(TelnetLine, SubnegotiationOfOption255IsDroppedWhole) {
  line_->Open();
  WriteAll(caller(),
           "a\xFF\xFA\xFF\xF0inside\xFF\xF0"
           "b"s);
  EXPECT_EQ(Drain(*line_), "ab");
}

TEST_F(TelnetLine, OptionNamedLikeTheSubnegotiationCommandIsNoSubnegotiation) {
  line_->Open();
  WriteAll(caller(),
           "\xFF\xFD\xFA"
           "after"s);  // DO option 250
  EXPECT_EQ(Drain(*line_), "after");
}

// A caller who never reads and repeats a request: one answer waits for it, not one per request.
TEST_F(TelnetLine, RepeatedRequestIsAnsweredOnceWhileTheCallerDoesNotRead) {
  line_->Open();
  FillTheLine();
  std::string requests;
  for (int i = 0; i < 20'000; ++i)
    requests += "\xFF\xFD\x18"s;  // DO TTYPE
  WriteAll(caller(), requests);
  Drain(*line_);
  EXPECT_EQ(Count(ReadAllSent(), "\xFF\xFC\x18"s), 1);  // WONT TTYPE
}

// Requests that each change the answer: the answers are queued, but never past the bound.
TEST_F(TelnetLine, AnswersHeldForACallerWhoDoesNotReadAreBounded) {
  line_->Open();
  FillTheLine();
  std::string requests;
  for (int i = 0; i < 20'000; ++i)
    requests += "\xFF\xFE\x01\xFF\xFD\x01"s;  // DONT ECHO, DO ECHO
  for (std::size_t from = 0; from < requests.size(); from += 4096) {
    WriteAll(caller(), requests.substr(from, 4096));
    Drain(*line_);
    ASSERT_LE(line_->outputHeld(), OutputQueue::kBound);
  }
  const std::string sent = ReadAllSent();
  EXPECT_GT(Count(sent, "\xFF\xFB\x01"s), 1);  // WILL ECHO
}

TEST_F(TelnetLine, CrNulSplitOverTwoReadsIsOneCr) {
  line_->Open();
  WriteAll(caller(), "x\r");
  EXPECT_EQ(Drain(*line_), "x\r");
  WriteAll(caller(), "\0y"s);
  EXPECT_EQ(Drain(*line_), "y");
}

TEST_F(TelnetLine, DoublesIacOnTheWayOut) {
  line_->Open();
  line_->Flush();
  ReadAvailable(caller());
  Send(*line_, std::string("x") + kIac + "y");
  line_->Flush();
  EXPECT_EQ(ReadAvailable(caller()), "x\xFF\xFFy");
}

// The door's end of a pty as a path line; the test holds the master. The line looks at the
// modelled PC's clock, as on a socket.
class PtyLine : public ::testing::Test {
 protected:
  PtyLine() : master_(OpenMaster(form_)), line_(form_, "SCRIVLET_COM2", context_) {
    pc::Machine::MakeCurrent(&machine_);
  }
  ~PtyLine() override {
    if (master_ >= 0) close(master_);
    pc::Machine::MakeCurrent(nullptr);
  }
  static int OpenMaster(LineForm& form) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    form.kind = LineKind::kPath;
    form.path = master >= 0 ? ptsname(master) : "";
    form.text = form.path;
    return master;
  }

  ScriptedHost host_;
  pc::Machine machine_{host_};
  LineForm form_;
  int master_;
  OpenContext context_;
  HostLine line_;
};

TEST_F(PtyLine, CarrierIsTheOtherSideBeingOpen) {
  ASSERT_GE(master_, 0);
  line_.Open();
  EXPECT_TRUE(line_.Carrier());
  EXPECT_TRUE(line_.ClearToSend());

  WriteAll(master_, "hi\r");
  std::string got;
  for (int tries = 0; tries < 50 && got.size() < 3; ++tries) {
    got += Drain(line_);
    if (got.size() < 3) usleep(10'000);
  }
  EXPECT_EQ(got, "hi\r");  // raw: CR stays CR
  Send(line_, "a\nb");
  line_.Flush();
  EXPECT_EQ(ReadAvailable(master_), "a\nb");  // raw: no CR added

  close(master_);
  master_ = -1;
  line_.CheckHangup();
  EXPECT_FALSE(line_.Carrier());
}

// The driver sets the rate before it raises DTR, which is when the line opens.
TEST_F(PtyLine, RateSetBeforeItOpensIsAppliedWhenItOpens) {
  ASSERT_GE(master_, 0);
  line_.SetRate(2400);
  line_.Open();
  const int probe = open(form_.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  ASSERT_EQ(tcgetattr(probe, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B2400);
  line_.SetRate(19200);
  ASSERT_EQ(tcgetattr(probe, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B19200);
  line_.Finish(0);
  close(probe);
}

// A line that cannot be opened ends the program with a message naming the variable.
class LineOpenFailure : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(LineOpenFailure, EndsTheProgramWithExitCodeOne) {
  ScriptedHost scripted;
  pc::Machine machine(scripted);
  pc::Machine::MakeCurrent(&machine);
  const LineFormResult parsed = ParseLineForm("SCRIVLET_COM3", GetParam().first);
  ASSERT_TRUE(parsed.form);
  OpenContext context;
  HostLine line(*parsed.form, "SCRIVLET_COM3", context);
  int exitCode = -1;
  try {
    line.Open();
  } catch (const pc::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  pc::Machine::MakeCurrent(nullptr);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(scripted.sysopMessages.size(), 1u);
  EXPECT_EQ(scripted.sysopMessages[0],
            "SCRIVLET_COM3=" + std::string(GetParam().first) + ": " + GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LineOpenFailure,
    ::testing::Values(std::pair{"/nonexistent/ttyS9",
                                "cannot open /nonexistent/ttyS9: No such file or directory"},
                      std::pair{"/dev/null", "/dev/null is not a serial port or a pty"},
                      std::pair{"fd:987", "descriptor 987 is not open"},
                      std::pair{"tcp:127.0.0.1:1", "cannot connect: Connection refused"}),
    [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
      return ParamName(info.param.first);
    });

TEST(ListenLine, WaitsForOneCallerAndSaysSo) {
  InstallSignalHandlers();
  const e2e::FreePort port;
  std::vector<std::string> told;
  OpenContext context;
  context.tellSysop = [&](const std::string& text) { told.push_back(text); };
  const LineFormResult parsed =
      ParseLineForm("SCRIVLET_COM1", ("listen:" + std::to_string(port.number())).c_str());
  HostLine line(*parsed.form, "SCRIVLET_COM1", context);
  // The host's wait, for this line alone.
  context.waitUntil = [&line](const std::function<bool()>& done) {
    while (!done()) {
      WaitSet set;
      line.AddWaits(set, false);
      WaitOnce(set, -1);
      line.Serve(set);
    }
  };
  int caller = -1;
  std::thread dialler([&] { caller = e2e::ConnectTo(port.number()); });
  line.Open();
  dialler.join();
  ASSERT_GE(caller, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0],
            "Waiting for a caller on 127.0.0.1 port " + std::to_string(port.number()) + "...");
  WriteAll(caller, "k");
  std::string got;
  for (int tries = 0; tries < 50 && got.empty(); ++tries) {
    got = Drain(line);
    if (got.empty()) usleep(10'000);
  }
  EXPECT_EQ(got, "k");
  line.Finish(100);
  close(caller);
}

}  // namespace
}  // namespace host
