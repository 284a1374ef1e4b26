// "scrivlet --check CONFIG" on the real binary: what it tells, and whether a run would start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/door_process.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;

const std::string kDoor32 =
    "2\n9\n38400\nSynchronet BBS for Linux  Version 3.22a\n42\nEthan Calloway\nNight Owl\n50\n45\n"
    "1\n3\n";

struct CheckCase {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> files;  // beside the board's own
  std::map<std::string, std::string> environment;
  int exitCode;
  std::vector<std::string> told;  // each stands in the output
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class Check : public ::testing::TestWithParam<CheckCase> {
 protected:
  // The check's output; the exit code is compared with the case's.
  std::string RunCheck() {
    dir.WriteBoard();
    dir.Write("door.cfg", "DOOR32\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
    for (const auto& [name, content] : GetParam().files)
      dir.Write(name, content);
    int output[2];
    pipe2(output, O_CLOEXEC);
    DoorOptions options;
    options.arguments = GetParam().arguments;
    options.directory = dir.path();
    options.standardOutput = output[1];
    options.environment = GetParam().environment;
    DoorProcess door(options);
    close(output[1]);
    Transcript told(output[0]);
    told.ReadToEnd(kStepMs);
    EXPECT_EQ(door.Wait(kStepMs), GetParam().exitCode);
    close(output[0]);
    return told.text();
  }

  ScratchDir dir;
};

TEST_P(Check, TellsWhatTheDoorUnderstood) {
  const std::string told = RunCheck();
  for (const std::string& text : GetParam().told)
    EXPECT_NE(told.find(text), std::string::npos) << text << "\n" << told;
  // Nothing of a run: no line is opened, no post file touched, no screen drawn.
  EXPECT_EQ(told.find("\x1B["), std::string::npos) << told;
  EXPECT_EQ(dir.Read("scriv.dat").substr(0, 12), "Ada Lovelace");
}

const std::vector<std::string> kCheck = {"--check", "door.cfg"};

INSTANTIATE_TEST_SUITE_P(
    Check, Check,
    ::testing::Values(
        CheckCase{"GoodFile",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {},
                  0,
                  {"Board type: DOOR32", "door32.sys", "userName        \"Ethan Calloway\"",
                   "firstName       \"Ethan\"", "userAlias       \"Night Owl\"",
                   "securityLevel   50", "minutesLeft     45", "ansiEnabled     yes",
                   "baudRate        38400", "comPort         1", "nodeNumber      3",
                   "lineHandle      9", "Line: COM1 is standard input and output",
                   "descriptor 9 holds no connected socket here", "A run would start."}},
        CheckCase{"ShortFile",
                  kCheck,
                  {{"door32.sys", "0\r\n-1\r\n0\r\nBoard\r\n7\r\nA\x02Name\r\n"}},
                  {},
                  0,
                  {"userName        \"A\\x02Name\"", "baudRate        38400", "minutesLeft     0",
                   "Warning: userName holds control bytes",
                   "Warning: the caller has 0 minutes left", "A run would start."}},
        CheckCase{"MixedLineEnds",
                  kCheck,
                  {{"door32.sys", "2\r\n9\n38400\r\n"}},
                  {},
                  0,
                  {"Warning: door32.sys mixes line ends (CR LF and LF)"}},
        CheckCase{"UnmappedPortWhileAnotherIsMapped",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM2", "tcp:127.0.0.1:2323"}},
                  0,
                  {"Warning: the drop file names COM1, but SCRIVLET_COM1 is not set while "
                   "SCRIVLET_COM2 is"}},
        CheckCase{
            "RateZeroAndPortOutsideTheFour",
            kCheck,
            {{"door.cfg", "GAP\r\n.\r\nSam\r\nBoard\r\n0\r\n"}, {"DOOR.SYS", "COM7:\r\n2400\r\n"}},
            {},
            0,
            {"Board type: GAP", "comPort         7", "Warning: port 7 is outside 1-4",
             "Line: none"}},
        CheckCase{"PortWithRateZero",
                  kCheck,
                  {{"door.cfg", "WWIV\r\n.\r\nSam\r\nBoard\r\n0\r\n"},
                   {"CHAIN.TXT",
                    "1\r\nA\r\nB\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n10\r\n\r\n\r\n1\r\n\r\n600\r\n"
                    "\r\n\r\n\r\n0\r\n2\r\n"}},
                  {},
                  0,
                  {"Warning: COM2 has a rate of 0"}},
        CheckCase{"UsableHost",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM1", "tcp:127.0.0.1:2323+telnet"}},
                  0,
                  {"Line: COM1 is a connection to 127.0.0.1 port 2323 (not tried), telnet"}},
        CheckCase{"DropFileMissing",
                  kCheck,
                  {},
                  {},
                  1,
                  {"Message: \u25A0 ERROR: .\\DOOR32.SYS not found!", "A run would end at once."}},
        CheckCase{"DropFileUnreadable",
                  kCheck,
                  {{"door32.sys", "2\n9\n38400\nBoard\n42\nName\nAlias\nfifty\n"}},
                  {},
                  1,
                  {"ERROR reading from file: .\\DOOR32.SYS!", "A run would end at once."}},
        CheckCase{"ConfigMissing",
                  {"--check", "nothing.cfg"},
                  {},
                  {},
                  1,
                  {"ERROR: Unable to open file 'nothing.cfg'!"}},
        CheckCase{"ConfigMalformed",
                  kCheck,
                  {{"door.cfg", "DOOR32\r\n.\r\nSam\r\nBoard\r\nfast\r\n"}},
                  {},
                  1,
                  {"Error in configuration file 'door.cfg'!"}},
        CheckCase{"BoardTypeUnknown",
                  kCheck,
                  {{"door.cfg", "DOOR33\r\n.\r\n"}},
                  {},
                  1,
                  {"invalid BBS type 'DOOR33'!"}},
        CheckCase{"LineUnusable",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM1", "/nonexistent/ttyS7"}},
                  1,
                  {"Line: COM1 is /nonexistent/ttyS7: No such file or directory (not usable)",
                   "A run would end at once."}},
        CheckCase{"LineMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM1", "serial"}},
                  1,
                  {"Error: SCRIVLET_COM1=\"serial\" is not understood"}},
        CheckCase{"CharsetMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_CHARSET", "ebcdic"}},
                  1,
                  {"Error: SCRIVLET_CHARSET=\"ebcdic\" is not understood"}},
        CheckCase{"NoConfigNamed", {"--check"}, {}, {}, 1, {"Usage: scrivlet --check CONFIG"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
