// "scrivlet --check CONFIG" on the real binary: what it tells, and whether a run would start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/door_process.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;

// A complete door32.sys with bare LF line ends. GoodFile expects it to be read as line handle 9,
// rate 38400, a name and an alias, security level 50, 45 minutes left, ANSI on and node 3. Other
// cases build on these values, so a change here can turn their results.
const std::string kDoor32 =
    "2\n9\n38400\nSynchronet BBS for Linux  Version 3.22a\n42\nEthan Calloway\nNight Owl\n50\n45\n"
    "1\n3\n";

// One run of the check: the files and environment it meets, and what it must say and return. The
// rows of the table fill it by position, so a field inserted in the middle shifts the braces of
// every row.
struct CheckCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // The whole command line after the program's name, "--check" included, which lets NoConfigNamed
  // leave the configuration out.
  std::vector<std::string> arguments;
  // Beside the board's own or in their place; a name ending in "/" is made a directory.
  std::map<std::string, std::string> files;
  // With nothing set here, GoodFile expects COM1 to be standard input and output; the cases about
  // the line, the charset and the terminal each set variables of their own.
  std::map<std::string, std::string> environment;
  // The code of the check itself, not the one a run would end with, which stands in the text.
  // DropFileMissing expects 1 here while the text says 0, and SettingsNotANumber expects 1 beside
  // a 106. PostFileTakesNoPost expects 1 too, although a run would start. Warnings alone leave it
  // at 0.
  int exitCode;
  // Each text is searched for on its own, so their order does not matter but the padding inside
  // them does. A text also matches the start of a longer one: the newline in "Terminal: xterm\n"
  // keeps it apart from the line that TerminalAsked expects, which goes on after "xterm".
  std::vector<std::string> told;          // each stands in the output
  // Empty unless a row gives it. It serves where an error must also silence what would follow, as
  // a malformed setting does with "Line:", or where another file must not be named, as DORINFO1 in
  // NodeDorinfoUnreadable.
  std::vector<std::string> notTold = {};  // none stands in it
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class Check : public ::testing::TestWithParam<CheckCase> {
 protected:
  // The check's output; the exit code is compared with the case's.
  std::string RunCheck() {
    // The order matters: first the common board, then the usual configuration, then the case's
    // files, so that a file of the same name in the case replaces the earlier one.
    dir.WriteBoard();
    // Names the DOOR32 type and the current directory for the drop file, which is why most cases
    // only need to add door32.sys. A case for another board type brings its own door.cfg.
    dir.Write("door.cfg", "DOOR32\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
    for (const auto& [name, content] : GetParam().files) {
      if (name.ends_with('/')) {
        // The name without its slash is removed first, because a directory cannot be created where
        // a file of that name stands: "svcfg.cfg/" removes svcfg.cfg. If there is no such file,
        // remove just returns false.
        std::filesystem::remove(dir.path() / name.substr(0, name.size() - 1));
        std::filesystem::create_directory(dir.path() / name);
      } else {
        dir.Write(name, content);
      }
    }
    // Read after the case's files are written, so the comparison starts from the case's own
    // scriv.dat and not from the board's.
    postsBefore = dir.Read("scriv.dat");
    int output[2];
    // Close-on-exec keeps the read end out of the door's process; the write end reaches it as its
    // standard output.
    pipe2(output, O_CLOEXEC);
    DoorOptions options;
    options.arguments = GetParam().arguments;
    // The door runs inside the scratch directory, so "door.cfg" and the "." in it both lead there.
    options.directory = dir.path();
    // Only standard output is caught, so the expected errors and the usage text must appear there
    // and not on standard error.
    options.standardOutput = output[1];
    options.environment = GetParam().environment;
    DoorProcess door(options);
    // While this copy of the write end stays open, the reader below cannot see the end of the
    // output.
    close(output[1]);
    Transcript told(output[0]);
    // Read to the end before the wait: a door with more to say than the pipe holds would otherwise
    // block and never exit.
    told.ReadToEnd(kStepMs);
    // An EXPECT, since the fatal ASSERT forms return without a value and cannot be used in a
    // function that returns a string. The output still goes back to the test, so a wrong code and
    // a wrong text are both reported.
    EXPECT_EQ(door.Wait(kStepMs), GetParam().exitCode);
    close(output[0]);
    return told.text();
  }

  ScratchDir dir;
  // Set by RunCheck, so it is empty until that has run.
  std::string postsBefore;
};

// RunCheck has to come first, as it sets up the directory, checks the exit code and records the
// posts. The rest holds for every case, including those in which the check finds an error.
TEST_P(Check, TellsWhatTheDoorUnderstood) {
  const std::string told = RunCheck();
  // Failures here do not stop the loop, so one run lists all the missing texts, each with the full
  // output.
  for (const std::string& text : GetParam().told)
    EXPECT_NE(told.find(text), std::string::npos) << text << "\n" << told;
  for (const std::string& text : GetParam().notTold)
    EXPECT_EQ(told.find(text), std::string::npos) << text << "\n" << told;
  // Nothing of a run: no line is opened, no post file touched, no screen drawn.
  EXPECT_EQ(told.find("\x1B["), std::string::npos) << told;
  // A byte-for-byte comparison, so even a rewrite that only changed line ends would show.
  EXPECT_EQ(dir.Read("scriv.dat"), postsBefore);
}

// Shared by the rows that name the usual configuration; ConfigMissing and NoConfigNamed spell out
// their own words.
const std::vector<std::string> kCheck = {"--check", "door.cfg"};

// Some rows turn on a number. CallerMayNotPost sets the least level to 51 against the caller's 50
// and expects mayNotPost yes, while BoardFiles sets 50 and expects no, so an equal level may post.
// BoardFiles also gives 250 posts and expects 100. ShortFile stops after its sixth line: its rate
// of 0 is told as 38400 and the absent minutes as 0, which brings a warning and not an end. An
// empty svcfg.cfg gives zeros, while one holding "x" would end a run with 106.
INSTANTIATE_TEST_SUITE_P(
    Check, Check,
    ::testing::Values(
        CheckCase{
            "GoodFile",
            kCheck,
            {{"door32.sys", kDoor32}},
            {},
            0,
            {"Board type: DOOR32", "door32.sys", "userName        \"Ethan Calloway\"",
             "firstName       \"Ethan\"", "userAlias       \"Night Owl\"", "securityLevel   50",
             "minutesLeft     45", "ansiEnabled     yes", "baudRate        38400",
             "comPort         1", "nodeNumber      3", "lineHandle      9",
             "Line: COM1 is standard input and output", "Terminal: ansi-bbs\n",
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
                  {"Message: \u25A0 ERROR: ./DOOR32.SYS not found!",
                   "A run would end at once, with exit code 0."}},
        // The directory as the door looked in it: as it is on disk, where it is there.
        CheckCase{
            "DropFileMissingFromADirectoryOfAnotherCase",
            kCheck,
            {{"door.cfg", "DOOR32\r\nNODE1\\\r\nSam\r\nBoard\r\n0\r\n"}, {"node1/readme", ""}},
            {},
            1,
            {"Message: \u25A0 ERROR: node1/DOOR32.SYS not found!"}},
        CheckCase{"DropFileDirectoryMissing",
                  kCheck,
                  {{"door.cfg", "GAP\r\n/nonexistent/Node9\r\nSam\r\nBoard\r\n0\r\n"}},
                  {},
                  1,
                  {"Message: \u25A0 ERROR: /nonexistent/Node9/DOOR.SYS not found!"}},
        CheckCase{"DropFileUnreadable",
                  kCheck,
                  {{"door32.sys", "2\n9\n38400\nBoard\n42\nName\nAlias\nfifty\n"}},
                  {},
                  1,
                  {"ERROR reading from file: ./DOOR32.SYS!",
                   "A run would end at once, with exit code 0."}},
        CheckCase{"NodeDorinfoUnreadable",
                  kCheck,
                  {{"door.cfg", "RBBS\r\n.\r\nSam\r\nBoard\r\n0\r\n"},
                   {"DORINFO3.DEF", "B\r\nS\r\nO\r\nCOM1\r\nfast\r\n"}},
                  {},
                  1,
                  {"Message: \u25A0 ERROR reading from file: ./DORINFO3.DEF"},
                  {"DORINFO1"}},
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
                  {"Line: COM1 is not usable: /nonexistent/ttyS7: No such file or directory",
                   "A run would end at once, with exit code 1."}},
        CheckCase{"DescriptorNotOpen",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM1", "fd:77"}},
                  1,
                  {"Line: COM1 is not usable: descriptor 77 is not open",
                   "A run would end at once, with exit code 1."}},
        // A setting the door does not understand leaves no line to tell of.
        CheckCase{"LineMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_COM1", "serial"}},
                  1,
                  {"Error: SCRIVLET_COM1=\"serial\" is not understood",
                   "A run would end at once, with exit code 1."},
                  {"Line:"}},
        CheckCase{"CharsetMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_CHARSET", "ebcdic"}},
                  1,
                  {"Error: SCRIVLET_CHARSET=\"ebcdic\" is not understood"},
                  {"Line:"}},
        CheckCase{"TraceTextSwitchMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_TRACE_TEXT", "yes"}},
                  1,
                  {"Error: SCRIVLET_TRACE_TEXT=\"yes\" is not understood"}},
        CheckCase{"BoardFiles",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"svcfg.cfg", "50\r\n1\r\n2\r\n3\r\n4\r\n250\r\n"}},
                  {},
                  0,
                  {"Board settings (svcfg.cfg):", "minSecurity     50", "ruleColor       1",
                   "textColor       4", "maxPosts        100", "mayNotPost      no",
                   "Posts: 2 in scriv.dat", "A run would start."}},
        CheckCase{"SettingsADirectory",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"svcfg.cfg/", ""}},
                  {},
                  1,
                  {"Message: File error 104", "A run would end at once, with exit code 104."}},
        CheckCase{"SettingsNotANumber",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"svcfg.cfg", "x\r\n"}},
                  {},
                  1,
                  {"Message: File error 106", "svcfg.cfg",
                   "A run would end at once, with exit code 106."},
                  {"A run would start", "Posts:"}},
        CheckCase{"CallerMayNotPost",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"svcfg.cfg", "51\r\n"}},
                  {},
                  0,
                  {"minSecurity     51", "mayNotPost      yes", "A run would start."}},
        CheckCase{"SettingsAndPostsEmpty",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"svcfg.cfg", ""}, {"scriv.dat", ""}},
                  {},
                  0,
                  {"minSecurity     0", "maxPosts        0", "Posts: 0 in scriv.dat",
                   "A run would start."}},
        CheckCase{"PostFileTakesNoPost",
                  kCheck,
                  {{"door32.sys", kDoor32}, {"scriv.dat/", ""}},
                  {},
                  1,
                  {"Posts: scriv.dat does not open",
                   "A run would start, but a post would end it "
                   "with exit code 105."}},
        CheckCase{"TerminalByTheCharset",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_CHARSET", "utf8"}},
                  0,
                  {"Terminal: xterm\n", "A run would start."}},
        CheckCase{"TerminalAsked",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_CHARSET", "auto"}},
                  0,
                  {"Terminal: xterm if the terminal answers that it is UTF-8, else ansi-bbs\n"}},
        CheckCase{"TerminalSet",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_CHARSET", "utf8"}, {"SCRIVLET_TERMINAL", "ansi-bbs"}},
                  0,
                  {"Terminal: ansi-bbs\n"}},
        CheckCase{"TerminalMalformed",
                  kCheck,
                  {{"door32.sys", kDoor32}},
                  {{"SCRIVLET_TERMINAL", "vt100"}},
                  1,
                  {"Error: SCRIVLET_TERMINAL=\"vt100\" is not understood; give ansi-bbs or xterm",
                   "A run would end at once, with exit code 1."}},
        CheckCase{"NoConfigNamed",
                  {"--check"},
                  {},
                  {},
                  1,
                  {"Usage: scrivlet --check [--rlogin [SERVER OPTIONS]] CONFIG"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
