#pragma once
// Drop files in bbs/node1 of the working directory, with the path set as a board would set it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "door/session.h"
#include "support/door_test.h"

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
