#pragma once
// Drop files in bbs/node1 of the working directory, with the path set as a board would set it.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "door/session.h"
#include "dropfile/callinfo_bbs.h"
#include "dropfile/chain_txt.h"
#include "dropfile/door32_sys.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo_def.h"
#include "dropfile/pcboard_sys.h"
#include "dropfile/sfdoors_dat.h"
#include "dropfile/tribbs_sys.h"
#include "support/door_test.h"

// Every reader with the drop files it reads, in the order it opens them (names as in its
// messages).
struct Reader {
  const char* name;
  void (*read)();
  std::vector<std::string> files;
};
inline void PrintTo(const Reader& c, std::ostream* os) {
  *os << c.name;
}

inline const std::vector<Reader> kReaders = {
    {"DoorSys", ReadDoorSys, {"DOOR.SYS"}},
    {"DorinfoDef", ReadDorinfoDef, {"DORINFO1.DEF"}},
    {"CallinfoBbs", ReadCallinfoBbs, {"CALLINFO.BBS"}},
    {"SfdoorsDat", ReadSfdoorsDat, {"SFDOORS.DAT"}},
    {"PcboardSys", ReadPcboardSys, {"PCBOARD.SYS", "USERS"}},
    {"ChainTxt", ReadChainTxt, {"CHAIN.TXT"}},
    {"TribbsSys", ReadTribbsSys, {"TRIBBS.SYS"}},
    {"Door32Sys", ReadDoor32Sys, {"DOOR32.SYS"}},
};

// The lines with some of them (numbered from 1) replaced; the list grows as needed.
inline std::vector<std::string> With(std::vector<std::string> lines,
                                     const std::map<int, std::string>& changes) {
  for (const auto& [number, text] : changes) {
    if (lines.size() < static_cast<std::size_t>(number)) lines.resize(number);
    lines[number - 1] = text;
  }
  return lines;
}
inline std::vector<std::string> FirstLines(std::vector<std::string> lines, std::size_t count) {
  lines.resize(count);
  return lines;
}

class DropFileTest : public DoorTest {
 protected:
  DropFileTest() {
    std::filesystem::create_directories(workDir / "bbs" / "node1");
    session.dropFilePath = "bbs\\node1\\";
  }

  void WriteDropFile(const std::string& name, const std::vector<std::string>& lines,
                     const std::string& lineEnd = "\r\n") const {
    std::string content;
    for (const std::string& line : lines)
      content += line + lineEnd;
    WriteFile("bbs/node1/" + name, content);
  }

  // The reader's fatal end: two bells, the line on the local screen and to the host, exit 0.
  void ExpectFatal(std::optional<int> exitCode, const std::string& message) {
    EXPECT_EQ(exitCode, std::optional<int>(0));
    EXPECT_EQ(machine.screen.bells(), 2);
    EXPECT_EQ(Row(1), "\xFE " + message);
    ASSERT_FALSE(host.sysopMessages.empty());
    EXPECT_EQ(host.sysopMessages.back(), "\xFE " + message);
  }
  void ExpectReturned(std::optional<int> exitCode) {
    EXPECT_EQ(exitCode, std::nullopt);
    EXPECT_EQ(machine.screen.bells(), 0);
    EXPECT_EQ(Row(1), "");
  }
};

// One case of a reader's table: the file's lines and the checks of the fields read from them.
struct ReaderCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void()> check;
};
inline void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}
inline std::string ReaderCaseName(const ::testing::TestParamInfo<ReaderCase>& info) {
  return info.param.name;
}

class ReaderCases : public DropFileTest, public ::testing::WithParamInterface<ReaderCase> {
 protected:
  // Writes the case's file, runs the reader, which must return, and checks the fields.
  void ExpectReads(const std::string& fileName, void (*reader)()) {
    WriteDropFile(fileName, GetParam().lines);
    ExpectReturned(Run(reader));
    GetParam().check();
  }
};
