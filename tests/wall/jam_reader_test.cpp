// A damaged, truncated or hostile JAM base read safely: what can be read is taken, the rest
// skipped with its problem told once.
#include "wall/jam_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/jam_format.h"
#include "wall/jam_writer.h"

namespace {

namespace fs = std::filesystem;

// Each test starts from a base of three messages, One, Two and Three, put on disk by the door's
// own writer, then damages a few bytes or a whole file and reads what is left through
// wall::JamReader. The header offsets are taken into read_ before any damage, so HeaderOf still
// tells where a header really lies after Patch has spoiled the index. Senders runs the whole
// backward read and gives both the surviving names and the problem told. The directory carries the
// process id, so test processes running side by side do not share a base.
class JamReaderTest : public ::testing::Test {
 protected:
  JamReaderTest() : dir_(fs::temp_directory_path() / ("jam_reader_" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    base = (dir_ / "base").string();
    for (const char* from : {"One", "Two", "Three"}) {
      wall::EchoMessage message;
      message.from = from;
      message.to = "IBBS1LINE";
      message.body = std::string("Author: ") + from + "\r";
      // This is EXPECT because a fatal ASSERT returns from the function, which does not compile in
      // a constructor.
      EXPECT_EQ(wall::AppendJamMessage(base, message, 1798800000), "");
    }
    read_ = jam_format::ReadBase(base);
  }
  ~JamReaderTest() override { fs::remove_all(dir_); }

  // Puts a 32-bit number into a file of the base.
  void Patch(const char* ext, std::size_t at, uint32_t value) const {
    // Opening for both in and out keeps the file's contents; out alone would empty it.
    std::fstream file(base + ext, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    // The lowest byte goes first, as JAM stores its numbers: 1030, or 0x406, is written as 06 04
    // 00 00.
    for (int n = 0; n < 4; ++n)
      file.put(static_cast<char>(value >> (8 * n)));
  }

  // The senders read back from the newest, put in the order they were written.
  std::vector<std::string> Senders(std::string& problem) const {
    wall::JamReader reader(base);
    std::vector<std::string> senders;
    // The messages come newest first, so each is inserted at the front; returning true asks for
    // the next one.
    reader.ReadBackward(reader.endMsgNum(), 0, [&](const wall::JamMessage& m) {
      senders.insert(senders.begin(), m.message.from);
      return true;
    });
    problem = reader.messageProblem();
    return senders;
  }

  // Here n counts from 0, while message numbers start at 1: HeaderOf(1) is the header of message
  // 2.
  uint32_t HeaderOf(int n) const { return read_.headers[n].offset; }

  fs::path dir_;
  std::string base;
  jam_format::Base read_;
};

struct Damage {
  const char* name;
  const char* ext;
  int message;     // whose header or index record is damaged
  std::size_t at;  // the field's offset in it
  uint32_t value;
  const char* problem;
};
void PrintTo(const Damage& c, std::ostream* os) {
  *os << c.name;
}

// Each row spoils message 2 only, so its neighbours must survive. Offset 8 lies inside the
// 1024-byte base header, and 1030 lies in the file but six bytes into the first message header,
// where no signature stands. In a header, 8 is the length of the subfields, 64 the length of the
// text, and 76 + 4 the length field of the first subfield after the fixed part.
const Damage kDamages[] = {
    {"IndexPastTheHeaderFile", ".jdx", 1, 4, 0x7FFFFFF0, "past the end"},
    {"IndexIntoTheBaseHeader", ".jdx", 1, 4, 8, "past the end"},
    {"IndexAtNoHeader", ".jdx", 1, 4, 1030, "points at no message header"},
    {"SubfieldsPastTheFile", ".jhr", 1, 8, 0xFFFFFF00, "subfields run past their room"},
    {"ASubfieldLongerThanItsHeader", ".jhr", 1, 76 + 4, 0x00FFFFFF, "longer than its header"},
    {"TextPastItsFile", ".jhr", 1, 64, 0xFFFFFFF0, "text is past the end"},
};

class JamDamages : public JamReaderTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(JamDamages, SkipTheDamagedMessageAndTellIt) {
  const Damage& damage = GetParam();
  // An index record has eight bytes, the CRC of the recipient and then the header's offset:
  // message 1 with field 4 gives byte 12. Damage to a header is counted from where that header
  // begins.
  const std::size_t at = std::string(damage.ext) == ".jdx"
                             ? static_cast<std::size_t>(damage.message) * 8 + damage.at
                             : HeaderOf(damage.message) + damage.at;
  Patch(damage.ext, at, damage.value);
  std::string problem;
  EXPECT_EQ(Senders(problem), (std::vector<std::string>{"One", "Three"}));
  EXPECT_NE(problem.find(damage.problem), std::string::npos) << problem;
  EXPECT_NE(problem.find("message 2"), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(JamReader, JamDamages, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JamReaderTest, ALoopOfOffsetsReadsEachRecordOnce) {
  // Records 2 and 3 now both point at the first header. The walk goes by record and not by offset,
  // so it still ends after three messages.
  Patch(".jdx", 8 + 4, HeaderOf(0));
  Patch(".jdx", 16 + 4, HeaderOf(0));
  std::string problem;
  EXPECT_EQ(Senders(problem), (std::vector<std::string>{"One", "One", "One"}));
}

TEST_F(JamReaderTest, ReadingBackStopsWhereAskedAndGoesOnFromThere) {
  wall::JamReader reader(base);
  std::vector<std::string> senders;
  const auto takeOne = [&](const wall::JamMessage& m) {
    senders.push_back(m.message.from);
    return false;
  };
  uint32_t end = reader.endMsgNum();
  // The callback returns false, so each call stops after one message and returns the end for the
  // next call: 4, 3, 2, 1.
  while (end > reader.baseMsgNum())
    end = reader.ReadBackward(end, reader.baseMsgNum(), takeOne);
  EXPECT_EQ(senders, (std::vector<std::string>{"Three", "Two", "One"}));
  // With the end at the base number nothing is left to read, so the callback is not called and the
  // count below stays at 3.
  EXPECT_EQ(reader.ReadBackward(end, 0, takeOne), reader.baseMsgNum());
  EXPECT_EQ(senders.size(), 3U);
}

TEST_F(JamReaderTest, ARecordWhoseToCrcIsNotWantedIsPassedOverUnread) {
  constexpr uint32_t kOtherCrc = 0x12345678;
  Patch(".jdx", 8, kOtherCrc);
  Patch(".jdx", 8 + 4, 1030);  // a header it would be told for
  wall::JamReader reader(base);
  std::vector<std::string> senders;
  reader.ReadBackward(
      reader.endMsgNum(), 0,
      [&](const wall::JamMessage& m) {
        senders.push_back(m.message.from);
        return true;
      },
      [](uint32_t toCrc) { return toCrc != kOtherCrc; });
  EXPECT_EQ(senders, (std::vector<std::string>{"Three", "One"}));
  // No problem is told although the record's offset is bad, which shows that the CRC is asked
  // about before the header is touched.
  EXPECT_EQ(reader.messageProblem(), "");
}

TEST_F(JamReaderTest, ATruncatedBaseGivesTheMessagesBeforeTheCut) {
  // The cut falls 40 bytes into the third header, which has 76 bytes before its subfields, while
  // the index still lists the message.
  fs::resize_file(base + ".jhr", HeaderOf(2) + 40);
  std::string problem;
  EXPECT_EQ(Senders(problem), (std::vector<std::string>{"One", "Two"}));
  EXPECT_NE(problem.find("message 3"), std::string::npos) << problem;
}

TEST_F(JamReaderTest, AMissingFileOfTheBaseIsNamed) {
  fs::remove(base + ".jdx");
  wall::JamReader reader(base);
  EXPECT_EQ(reader.openProblem(), base + ".jdx: No such file or directory");
}

TEST_F(JamReaderTest, AHeaderFileThatIsNotJamIsToldAtOnce) {
  Patch(".jhr", 0, 0x12345678);
  wall::JamReader reader(base);
  EXPECT_NE(reader.openProblem().find("not a JAM base header"), std::string::npos);
  // A base that is there but unfit must not count as missing, which is a different state for the
  // caller.
  EXPECT_FALSE(reader.missing());
}

}  // namespace
