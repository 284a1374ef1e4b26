/*
 * Checks the helpers that the drop file readers have in common: capitals, trimming, the port line,
 * the file lookup and the open error. The string helpers are tested as plain functions, while the
 * file tests use the fixture's node directory. A final suite is generated from the kReaders table
 * and makes each reader fail on each of its files in turn, so a reader added to that table is
 * covered without a change here.
 */
#include "dropfile/drop_file.h"

#include <filesystem>

#include "dropfile/drop_file_test.h"

namespace {

TEST(UpperCase, OnlyAToZChange) {
  // The backquote and the braces border on a to z in ASCII, so a range wrong by one would change
  // them: 0x60 would become "@" and 0x7B would become "[". The byte 0x84 lies outside ASCII and
  // must stay.
  EXPECT_EQ(UpperCase("c:\\bbs\\n\x84z{}`@"), "C:\\BBS\\N\x84Z{}`@");
  // The result is limited to 255 characters; the rest is dropped.
  EXPECT_EQ(UpperCase(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TrimSpaces, RemovesBlanksAtBothEndsOnly) {
  // Only the blank character is trimmed, so tabs and a zero byte stay. The strings with a zero
  // byte need an explicit length, because a plain literal would end at that byte.
  for (const auto& [text, trimmed] : std::vector<std::pair<std::string, std::string>>{
           {"  John  Smith ", "John  Smith"},
           {"     ", ""},
           {"", ""},
           {"\tx\t", "\tx\t"},
           {std::string("\0a ", 3), std::string("\0a", 2)}}) {
    std::string copy = text;
    TrimSpaces(copy);
    EXPECT_EQ(copy, trimmed) << '"' << text << '"';
  }
}

TEST(PortFromLine, FourthCharacterOrAShortLineOfDigits) {
  // From four characters on, the fourth alone decides: "COM10:" gives 1 and "COM:" gives 0. A
  // shorter line counts only if it is all digits, so "12" gives 12, while "1 " and "-1" give 0.
  for (const auto& [line, port] : std::vector<std::pair<std::string, int>>{{"COM1:", 1},
                                                                           {"COM0:", 0},
                                                                           {"COM10:", 1},
                                                                           {"COMX:", 0},
                                                                           {"COM:", 0},
                                                                           {"COM4", 4},
                                                                           {"1", 1},
                                                                           {"12", 12},
                                                                           {"", 0},
                                                                           {"CO", 0},
                                                                           {"1 ", 0},
                                                                           {"-1", 0}}) {
    EXPECT_EQ(PortFromLine(line), port) << '"' << line << '"';
  }
}

TEST_F(DropFileTest, FileExistsNeedsAFileTheDoorMayRead) {
  WriteFile("bbs/node1/DOOR.SYS", "");
  std::filesystem::create_directory(workDir / "bbs" / "node1" / "users");
  // The path has backslashes and small letters, the file on disk capitals; an empty file still
  // counts as existing.
  EXPECT_TRUE(FileExists("bbs\\node1\\door.sys"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("bbs\\node1\\missing"));
  EXPECT_FALSE(FileExists("bbs\\node1\\users"));  // a directory
  // The failed lookups before this must not leave an I/O error behind for the next caller to pick
  // up.
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(DropFileTest, OpenErrorMessage) {
  ExpectFatal(Run([] { DropFileOpenError("CHAIN.TXT"); }),
              "ERROR opening file:  bbs/node1/CHAIN.TXT!");
}

// One of a reader's files is there but is a device, which no reader opens as a file.
struct OpenFailure {
  Reader reader;
  std::size_t failing;  // the index of that file in reader.files
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
  *os << c.reader.name << " with " << c.reader.files[c.failing] << " a device";
}

// Gives one case for each file, so a reader with two files, such as PcboardSys, appears twice.
std::vector<OpenFailure> EveryFileOfEveryReader() {
  std::vector<OpenFailure> cases;
  for (const Reader& reader : kReaders)
    for (std::size_t file = 0; file < reader.files.size(); ++file)
      cases.push_back({reader, file});
  return cases;
}

class ReaderOpenFailure : public DropFileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(ReaderOpenFailure, EndsWithTheOpenErrorOfThatFile) {
  const auto& [reader, failing] = GetParam();
  for (std::size_t file = 0; file < reader.files.size(); ++file) {
    const std::string path = "bbs/node1/" + reader.files[file];
    if (file == failing) {
      // The link makes the name exist, so the reader gets past its not-found check. A plain open
      // of /dev/null would succeed and read as empty, so the reader has to reject it by its kind.
      std::filesystem::create_symlink("/dev/null", workDir / path);
    } else {
      // The other files must open and hold enough data for the reader to reach the failing one;
      // PCBOARD.SYS, for example, is opened before USERS.
      WriteFile(path, std::string(400, '1'));
    }
  }
  ExpectFatal(Run(reader.read), "ERROR opening file:  bbs/node1/" + reader.files[failing] + "!");
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderOpenFailure, ::testing::ValuesIn(EveryFileOfEveryReader()),
                         [](const auto& info) {
                           const OpenFailure& c = info.param;
                           // The index stands in for the file name, whose dot GoogleTest does not
                           // allow in a test name.
                           return std::string(c.reader.name) + "File" + std::to_string(c.failing);
                         });

}  // namespace
