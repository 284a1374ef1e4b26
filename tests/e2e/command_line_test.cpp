// The program's own words before the door starts: usage, a malformed line, /L without a terminal,
// an option word it does not know.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/door_process.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// The version comes from the project's version in the build.
const std::string kVersionLine = "Scrivlet "s + SCRIVLET_VERSION;

// Runs the binary once in a fresh board directory and keeps its exit code, standard output and
// standard error apart. RunDoor reads both pipes to their end, then waits for the process and
// returns the three as a DoorRun for the test to compare. The exit code is empty if the process is
// still running when the wait is over.
struct DoorRun {
  std::optional<int> exitCode;
  std::string output, errors;
};

DoorRun RunDoor(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {}) {
  ScratchDir dir;
  dir.WriteBoard();
  int out[2], err[2];
  pipe2(out, O_CLOEXEC);
  pipe2(err, O_CLOEXEC);
  DoorOptions options;
  options.arguments = arguments;
  options.environment = environment;
  options.directory = dir.path();
  options.standardOutput = out[1];
  options.standardError = err[1];
  DoorProcess door(options);
  // The test's write ends must go before the reads, or the pipes would not report their end when
  // the door is done.
  close(out[1]);
  close(err[1]);
  Transcript output(out[0]), errors(err[0]);
  output.ReadToEnd();
  errors.ReadToEnd();
  DoorRun run{door.Wait(5000), output.text(), errors.text()};
  close(out[0]);
  close(err[0]);
  return run;
}

TEST(CommandLine, HelpTellsTheUsage) {
  const DoorRun run = RunDoor({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.rfind(kVersionLine, 0), 0u) << run.output;
  EXPECT_NE(run.output.find("Usage: scrivlet CONFIG"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("SCRIVLET_COM1"), std::string::npos);
  EXPECT_NE(run.output.find("listen:[HOST:]PORT"), std::string::npos);
  EXPECT_NE(run.output.find("scriv.dat"), std::string::npos);
  EXPECT_NE(run.output.find("SCRIVLET_TRACE=FILE"), std::string::npos);
}

TEST(CommandLine, VersionTellsJustTheVersion) {
  const DoorRun run = RunDoor({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  // The whole output is compared, so any extra line fails.
  EXPECT_EQ(run.output, kVersionLine + "\n"s);
  EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, MalformedLineIsNamedAndEndsWithOne) {
  const DoorRun run = RunDoor({"door.cfg"}, {{"SCRIVLET_COM2", "tcp:nowhere"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("SCRIVLET_COM2=\"tcp:nowhere\""), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

// A variable that is set but empty is an error, unlike one that is not set at all.
TEST(CommandLine, EmptyLineIsNamed) {
  const DoorRun run = RunDoor({"door.cfg"}, {{"SCRIVLET_COM1", ""}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("SCRIVLET_COM1 is empty"), std::string::npos) << run.errors;
}

// The sysop's mistake, as a terminal the door cannot draw on is.
TEST(CommandLine, LocalLogonWithoutATerminalEndsWithOne) {
  const DoorRun run = RunDoor({"door.cfg", "/l"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("needs a terminal"), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string told;  // on standard error, before the usage
};
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionWord : public ::testing::TestWithParam<OptionCase> {};

// A word of two dashes is never taken for a configuration file: the door would only say that it
// cannot open it.
TEST_P(OptionWord, IsRefusedWithTheUsage) {
  const DoorRun run = RunDoor(GetParam().arguments);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors.rfind("scrivlet: " + GetParam().told + "\n", 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find("Usage: scrivlet CONFIG"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("Unable to open file"), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionWord,
    ::testing::Values(
        OptionCase{"Unknown", {"--bogus"}, "unknown option --bogus"},
        OptionCase{"UnknownBeforeLocalLogon", {"--local", "/L"}, "unknown option --local"},
        OptionCase{"MisspeltCheck", {"--checks", "door.cfg"}, "unknown option --checks"},
        OptionCase{"HelpWithMoreWords", {"--help", "door.cfg"}, "--help takes no other word"},
        OptionCase{"VersionWithMoreWords", {"--version", "-v"}, "--version takes no other word"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
