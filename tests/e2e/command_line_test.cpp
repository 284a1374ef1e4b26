// The program's own words before the door starts: usage, a malformed line, /L without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/door_process.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// The version comes from the project's version in the build.
const std::string kVersionLine = "Scrivlet "s + SCRIVLET_VERSION;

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
  EXPECT_EQ(run.output, kVersionLine + "\n"s);
  EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, MalformedLineIsNamedAndEndsWithOne) {
  const DoorRun run = RunDoor({"door.cfg"}, {{"SCRIVLET_COM2", "tcp:nowhere"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("SCRIVLET_COM2=\"tcp:nowhere\""), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

TEST(CommandLine, EmptyLineIsNamed) {
  const DoorRun run = RunDoor({"door.cfg"}, {{"SCRIVLET_COM1", ""}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("SCRIVLET_COM1 is empty"), std::string::npos) << run.errors;
}

TEST(CommandLine, LocalLogonWithoutATerminalEndsAtOnce) {
  const DoorRun run = RunDoor({"door.cfg", "/l"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.errors.find("needs a terminal"), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace e2e
