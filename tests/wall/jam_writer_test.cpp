// The JAM base the door writes, read back by the tests' own reader field by field: base header,
// message headers, subfields, texts, index and CRCs as JAM-001 lays them out.
#include "wall/jam_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/jam_format.h"
#include "wall/jam_reader.h"

namespace {

namespace fs = std::filesystem;

// Messages are appended with wall::AppendJamMessage to a base in a directory of the test's own,
// and the resulting files are then examined. AppendJamMessage returns an empty string when it
// succeeds and a text naming the trouble otherwise, so each test checks that first. Most fields
// are read with jam_format::ReadBase rather than the door's JamReader, so a mistake shared by the
// door's writer and reader would still show; the last test alone joins those two. The constants
// here are the attribute bits looked at in a message header.
constexpr uint32_t kLocal = 0x1, kSent = 0x10, kTypeEcho = 0x1000000;
constexpr int64_t kNow = 1798800000;

class JamWriterTest : public ::testing::Test {
 protected:
  JamWriterTest() : dir_(fs::temp_directory_path() / ("jam_writer_" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    base = (dir_ / "fsx_dat").string();
  }
  ~JamWriterTest() override { fs::remove_all(dir_); }

  static wall::EchoMessage Message(const std::string& from, const std::string& serial) {
    wall::EchoMessage message;
    message.from = from;
    message.to = "IBBS1LINE";
    message.subject = "InterBBS Oneliner";
    message.msgid = "21:1/999 " + serial;
    message.pid = "Scrivlet 3.1";
    message.tzutc = "0100";
    // The hour's difference lets a test tell the date written from the date processed, which is
    // the time passed to AppendJamMessage.
    message.written = kNow + 3600;
    message.body = "Author: " + from + "\rSource: Board A\rOneliner: hello\r";
    message.origin = {21, 1, 999, 0};
    return message;
  }

  fs::path dir_;
  std::string base;
};

TEST_F(JamWriterTest, AMessageInANewBaseHasEveryFieldAsTheFormatLaysItOut) {
  ASSERT_EQ(wall::AppendJamMessage(base, Message("Night Owl", "0000abcd"), kNow), "");
  const jam_format::Base read = jam_format::ReadBase(base);
  EXPECT_EQ(read.signature, std::string("JAM\0", 4));
  EXPECT_EQ(read.dateCreated, kNow);
  EXPECT_EQ(read.modCounter, 1U);
  EXPECT_EQ(read.activeMsgs, 1U);
  EXPECT_EQ(read.baseMsgNum, 1U);
  // All bits set is the value for no password; the message header below has it also for a reply it
  // does not have.
  EXPECT_EQ(read.passwordCrc, 0xFFFFFFFFU);
  EXPECT_TRUE(fs::exists(base + ".jlr"));
  ASSERT_EQ(read.index.size(), 1U);
  // The base header takes the first 1024 bytes of the .jhr file, so the first message header
  // begins right after it.
  EXPECT_EQ(read.index[0].offset, 1024U);
  EXPECT_EQ(read.index[0].toCrc, jam_format::Crc("IBBS1LINE"));
  // The fixed number also checks jam_format::Crc, which could otherwise be wrong in the same way
  // as the writer.
  EXPECT_EQ(read.index[0].toCrc, 0x8676a317U);  // the format's CRC of the name, as published

  const jam_format::Header& header = read.headers[0];
  EXPECT_EQ(header.signature, std::string("JAM\0", 4));
  EXPECT_EQ(header.revision, 1);
  EXPECT_EQ(header.msgNum, 1U);
  // The mask picks out the two bits that must be set and leaves the others open, except for sent,
  // which must be clear.
  EXPECT_EQ(header.attribute & (kLocal | kTypeEcho), kLocal | kTypeEcho);
  EXPECT_EQ(header.attribute & kSent, 0U);
  EXPECT_EQ(header.msgIdCrc, jam_format::Crc("21:1/999 0000abcd"));
  EXPECT_EQ(header.replyCrc, 0xFFFFFFFFU);
  EXPECT_EQ(header.passwordCrc, 0xFFFFFFFFU);
  EXPECT_EQ(header.dateWritten, kNow + 3600);
  EXPECT_EQ(header.dateProcessed, kNow);
  // The text file has no header of its own, so the first text begins at 0.
  EXPECT_EQ(header.txtOffset, 0U);
  EXPECT_EQ(header.text, "Author: Night Owl\rSource: Board A\rOneliner: hello\r");
  // The whole map is compared, so a subfield too many fails as surely as one left out. A multimap
  // is used because an id may occur more than once in a header.
  const std::multimap<uint16_t, std::string> fields = {
      {0, "21:1/999"},          {2, "Night Owl"},
      {3, "IBBS1LINE"},         {4, "21:1/999 0000abcd"},
      {6, "InterBBS Oneliner"}, {7, "Scrivlet 3.1"},
      {2000, "CHRS: CP437 2"},  {2004, "0100"}};
  EXPECT_EQ(header.subfields, fields);
  // Each subfield has eight bytes of id and length before its data: "Night Owl" takes 8 + 9 = 17.
  std::size_t subfieldBytes = 0;
  for (const auto& [id, data] : fields)
    subfieldBytes += 8 + data.size();
  EXPECT_EQ(header.subfieldLen, subfieldBytes);
}

TEST_F(JamWriterTest, EachMessageFollowsTheLastInEveryFileAndBumpsTheCounters) {
  ASSERT_EQ(wall::AppendJamMessage(base, Message("Night Owl", "00000001"), kNow), "");
  ASSERT_EQ(wall::AppendJamMessage(base, Message("Early Bird", "00000002"), kNow + 1), "");
  const jam_format::Base read = jam_format::ReadBase(base);
  EXPECT_EQ(read.modCounter, 2U);
  EXPECT_EQ(read.activeMsgs, 2U);
  EXPECT_EQ(read.dateCreated, kNow);  // the base's, not the second message's
  ASSERT_EQ(read.headers.size(), 2U);
  const jam_format::Header& first = read.headers[0];
  const jam_format::Header& second = read.headers[1];
  EXPECT_EQ(second.msgNum, 2U);
  // The second header begins where the first one's subfields end, with no gap; the texts follow
  // each other in the same way in their own file.
  EXPECT_EQ(second.offset, first.offset + 76 + first.subfieldLen);
  EXPECT_EQ(second.txtOffset, first.txtOffset + first.txtLen);
  EXPECT_EQ(second.subfields.find(2)->second, "Early Bird");
  // The file ends with the last subfield, so nothing stray was written after it.
  EXPECT_EQ(fs::file_size(base + ".jhr"), second.offset + 76 + second.subfieldLen);
}

TEST_F(JamWriterTest, ABaseThatIsNotJamIsLeftAsItWas) {
  std::ofstream(base + ".jhr", std::ios::binary) << std::string(1024, 'x');
  // Eight bytes are exactly one index record, so the index alone would pass for that of a base
  // with one message.
  std::ofstream(base + ".jdx", std::ios::binary) << "12345678";
  const std::string problem = wall::AppendJamMessage(base, Message("Night Owl", "1"), kNow);
  EXPECT_NE(problem.find("not a JAM base"), std::string::npos) << problem;
  EXPECT_EQ(jam_format::FileBytes(base + ".jhr"), std::string(1024, 'x'));
  EXPECT_EQ(jam_format::FileBytes(base + ".jdx"), "12345678");
  // The size call throws for a file that is not there, so this line expects the text file to exist
  // and to be empty: it may be created by the attempt, but no text is put into it.
  EXPECT_EQ(fs::file_size(base + ".jdt"), 0U);
}

TEST_F(JamWriterTest, ABaseInADirectoryThatIsNotThereIsAFailureNamed) {
  // The writer does not create the directory; it fails and names the header file it could not
  // have.
  const std::string problem =
      wall::AppendJamMessage((dir_ / "none" / "base").string(), Message("Night Owl", "1"), kNow);
  EXPECT_NE(problem.find("none/base.jhr"), std::string::npos) << problem;
}

TEST_F(JamWriterTest, TheDoorsReaderReadsBackWhatItWrote) {
  ASSERT_EQ(wall::AppendJamMessage(base, Message("Night Owl", "00000001"), kNow), "");
  wall::JamReader reader(base);
  ASSERT_EQ(reader.openProblem(), "");
  const std::optional<wall::JamMessage> read = reader.Read(1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->message.from, "Night Owl");
  EXPECT_EQ(read->message.msgid, "21:1/999 00000001");
  // The serial goes only into the MSGID, so an empty one gives the same body to compare with.
  EXPECT_EQ(read->message.body, Message("Night Owl", "").body);
  EXPECT_EQ(reader.messageProblem(), "");
}

}  // namespace
