// The door's binary carries the hardening that distributions build with.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/door_process.h"

namespace {

std::string ReadElf(const std::string& options) {
  return e2e::CommandOutput("readelf " + options + " '" SCRIVLET_BINARY "' 2>&1");
}

TEST(Hardening, TheBinaryIsPositionIndependent) {
  EXPECT_NE(ReadElf("-h").find("DYN (Position-Independent Executable"), std::string::npos);
}

TEST(Hardening, RelocationsAreReadOnlyAndBoundAtStart) {
  EXPECT_NE(ReadElf("-lW").find("GNU_RELRO"), std::string::npos);
  EXPECT_TRUE(std::regex_search(ReadElf("-d"), std::regex(R"(FLAGS.*\bNOW\b)")));
}

TEST(Hardening, TheStackIsGuarded) {
  EXPECT_NE(ReadElf("--dyn-syms -W").find("__stack_chk_fail"), std::string::npos);
}

TEST(Hardening, BufferCallsAreChecked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers check buffer calls themselves";
#else
  EXPECT_TRUE(std::regex_search(ReadElf("--dyn-syms -W"), std::regex(R"(__\w+_chk\b)")));
#endif
}

}  // namespace
