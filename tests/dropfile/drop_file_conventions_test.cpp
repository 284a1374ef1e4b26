#include "dropfile/drop_file.h"

#include <filesystem>

#include "dropfile/drop_file_test.h"

namespace {

TEST(UpperCase, OnlyAToZChange) {
  EXPECT_EQ(UpperCase("c:\\bbs\\n\x84z{}`@"), "C:\\BBS\\N\x84Z{}`@");
  EXPECT_EQ(UpperCase(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TrimSpaces, RemovesBlanksAtBothEndsOnly) {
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

TEST_F(DropFileTest, FileExistsNeedsAnOpenableFile) {
  WriteFile("bbs/node1/DOOR.SYS", "");
  std::filesystem::create_directory(workDir / "bbs" / "node1" / "users");
  EXPECT_TRUE(FileExists("bbs\\node1\\door.sys"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("bbs\\node1\\missing"));
  EXPECT_FALSE(FileExists("bbs\\node1\\users"));  // a directory
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(DropFileTest, OpenErrorMessage) {
  ExpectFatal(Run([] { DropFileOpenError("CHAIN.TXT"); }),
              "ERROR opening file:  BBS\\NODE1\\CHAIN.TXT!");
}

}  // namespace
