// The door's binary carries the hardening that distributions build with.
#include <gtest/gtest.h>

#include <regex>
#include <set>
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

// The checking functions that the door's own code calls, whether the C library is linked
// statically or not: a static binary holds the library's own callers of them too.
std::set<std::string> CheckingFunctionsCalledByTheDoorsCode() {
  const std::string calls =
      e2e::CommandOutput("objdump -dC --no-show-raw-insn '" SCRIVLET_BINARY
                         "' | grep -E '^[0-9a-f]+ <|call.*<_+[a-z0-9_]*_chk(_fail)?[@>]' 2>&1");
  static const std::regex ours("^[0-9a-f]+ <(console|host|pc|server|wall)::");
  static const std::regex checking("<_+([a-z0-9_]*_chk(_fail)?)[@>]");
  std::set<std::string> called;
  bool inOurs = false;
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    std::smatch function;
    if (line.find(" <") != std::string::npos && line.back() == ':')
      inOurs = std::regex_search(line, ours);
    else if (inOurs && std::regex_search(line, function, checking))
      called.insert(function[1]);
  }
  return called;
}

TEST(Hardening, TheStackIsGuarded) {
  EXPECT_TRUE(CheckingFunctionsCalledByTheDoorsCode().contains("stack_chk_fail"));
}

TEST(Hardening, BufferCallsAreChecked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers check buffer calls themselves";
#else
  std::set<std::string> called = CheckingFunctionsCalledByTheDoorsCode();
  called.erase("stack_chk_fail");
  EXPECT_FALSE(called.empty());
#endif
}

}  // namespace
