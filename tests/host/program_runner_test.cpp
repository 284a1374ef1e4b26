/*
 * Runs real programs through RunAndWait and checks two promises: a program that could not be
 * started is told apart from one that ran, and the call returns after the program's work is done.
 * The programs are system binaries or small scripts written into a scratch directory.
 */
#include "host/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/door_process.h"

namespace host {
namespace {

struct ProgramCase {
  const char* name;
  std::string path;
  bool started;
};
void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramStart : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramStart, IsReportedAsItWent) {
  e2e::ScratchDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  // The script's location is known only at run time, so the NotExecutable case leaves its path
  // empty and gets it here.
  const std::string path =
      GetParam().path.empty() ? (dir.path() / "not-executable").string() : GetParam().path;
  // The exit status plays no part: /bin/false fails, yet counts as started.
  EXPECT_EQ(RunAndWait(path) != RunOutcome::kNotStarted, GetParam().started);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStart,
                         ::testing::Values(ProgramCase{"Runs", "/bin/true", true},
                                           ProgramCase{"FailsButRan", "/bin/false", true},
                                           ProgramCase{"Missing", "/nonexistent/shell", false},
                                           ProgramCase{"ADirectory", "/tmp", false},
                                           ProgramCase{"NotExecutable", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The door goes on once the program has done its work and ended.
TEST(ProgramRun, TheProgramDoesItsWorkBeforeTheDoorGoesOn) {
  e2e::ScratchDir dir;
  const std::filesystem::path done = dir.path() / "done";
  // The sleep makes an early return visible: "done" would not exist yet when it is read below.
  dir.Write("program", "#!/bin/sh\nsleep 0.2\necho worked > '" + done.string() + "'\n");
  chmod((dir.path() / "program").c_str(), 0755);
  EXPECT_EQ(RunAndWait((dir.path() / "program").string()), RunOutcome::kEnded);
  EXPECT_EQ(dir.Read("done"), "worked\n");
}

}  // namespace
}  // namespace host
