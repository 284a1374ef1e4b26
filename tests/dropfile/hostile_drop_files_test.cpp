// Whatever a drop file holds, a reader returns or ends with one of its own messages.
#include <filesystem>
#include <random>

#include "dropfile/drop_file_test.h"

namespace {

enum class Content { kRandomBytes, kEndlessLine, kEmpty, kDirectory };
// Indexed by the enum's value, so the order must match Content: kEmpty is 2 and picks "Empty".
const char* const kContentNames[] = {"RandomBytes", "EndlessLine", "Empty", "Directory"};
void PrintTo(Content content, std::ostream* os) {
  *os << kContentNames[static_cast<int>(content)];
}

// The same seed gives the same 4096 bytes on every run, so a failing case can be repeated.
std::string RandomBytes(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(4096, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

class HostileDropFiles : public DropFileTest,
                         public ::testing::WithParamInterface<std::tuple<Reader, Content>> {};

TEST_P(HostileDropFiles, NeitherCrashNorHang) {
  const auto& [reader, content] = GetParam();
  unsigned seed = 1;
  for (const std::string& name : reader.files) {
    const std::string path = "bbs/node1/" + name;
    switch (content) {
      case Content::kRandomBytes:
        // A reader with two files gets seeds 1 and 2, so their contents differ.
        WriteFile(path, RandomBytes(seed++));
        break;
      case Content::kEndlessLine:
        WriteFile(path, std::string(2'000'000, '7'));
        break;
      case Content::kEmpty:
        WriteFile(path, "");
        break;
      case Content::kDirectory:
        // create_directory makes only the last part of the path, so bbs/node1 must exist by now.
        std::filesystem::create_directory(workDir / path);
        break;
    }
  }
  const std::optional<int> exitCode = Run(reader.read);
  if (!exitCode) return;  // read as a short file
  EXPECT_EQ(*exitCode, 0);
  EXPECT_EQ(machine.screen.bells(), 2);
  // rfind with position 0 matches only at the start of the row; the space after \xFE also ends the
  // hex escape, which would otherwise take in the E.
  EXPECT_EQ(Row(1).rfind("\xFE ERROR", 0), 0u) << Row(1);
  // A directory bears the expected name, yet it must be reported as a missing file.
  if (content == Content::kDirectory) {
    EXPECT_NE(Row(1).find(" not found!"), std::string::npos) << Row(1);
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Reader, Content>>& info) {
  return std::string(std::get<0>(info.param).name) +
         kContentNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    DropFiles, HostileDropFiles,
    ::testing::Combine(::testing::ValuesIn(kReaders),
                       ::testing::Values(Content::kRandomBytes, Content::kEndlessLine,
                                         Content::kEmpty, Content::kDirectory)),
    CaseName);

}  // namespace
