// The door's binary carries the hardening that distributions build with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/door_process.h"

namespace {

// Whether a line of the text holds both words.
bool ALineHolds(const std::string& text, const std::string& first, const std::string& second) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(first) != std::string::npos && line.find(second) != std::string::npos)
      return true;
  return false;
}

std::string ReadElf(const std::string& options) {
  return e2e::CommandOutput("readelf " + options + " '" SCRIVLET_BINARY "' 2>&1");
}

TEST(Hardening, TheBinaryIsPositionIndependent) {
  EXPECT_NE(ReadElf("-h").find("DYN (Position-Independent Executable"), std::string::npos);
}

TEST(Hardening, RelocationsAreReadOnlyAndBoundAtStart) {
  EXPECT_NE(ReadElf("-lW").find("GNU_RELRO"), std::string::npos);
  EXPECT_TRUE(ALineHolds(ReadElf("-d"), "FLAGS", " NOW"));
}

TEST(Hardening, TheStackIsGuarded) {
  EXPECT_NE(ReadElf("--dyn-syms -W").find("__stack_chk_fail"), std::string::npos);
}

TEST(Hardening, BufferCallsAreChecked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers check buffer calls themselves";
#else
  EXPECT_NE(ReadElf("--dyn-syms -W").find("_chk@"), std::string::npos);
#endif
}

}  // namespace
