/*
 * Reads the configuration through the door's own startup code, on a machine that opens no line or
 * screen, and prints a report of what a run would find. RunCheck drives it: the startup leaves its
 * results in the globals session and boardTypeChosen, and the report functions read them from
 * there, so ReadAsARunWould has to come first. The report is gathered in one string and printed at
 * the end. Its last line and the exit code agree, and warnings change neither.
 */
#include "host/config_check.h"

#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>

#include "door/session.h"
#include "host/cp437.h"
#include "host/file_content.h"
#include "host/host_setup.h"
#include "host/line_check.h"
#include "host/line_handover.h"
#include "host/print.h"
#include "host/wall_clock.h"
#include "pc/machine.h"
#include "start/config.h"
#include "start/startup.h"

namespace host {

namespace {

// Also the exit code for wrong usage.
constexpr int kWouldEnd = 1;

// Keeps the sysop's lines; the door never waits here, as no line or screen is opened.
class CheckHost : public pc::Host {
 public:
  int64_t NowMs() override { return clock_.NowMs(); }
  void Idle(int64_t /*untilMs*/) override {}
  void Pause(int /*milliseconds*/) override {}
  bool RunProgram(const std::string& /*path*/, const std::string& /*arguments*/) override {
    return false;
  }
  // Kept rather than printed, so that RunCheck can place them after the board type and the drop
  // files.
  void SysopMessage(const std::string& line) override { messages.push_back(line); }

  std::vector<std::string> messages;

 private:
  WallClock clock_;
};

// False when the door would end with its message.
bool ReadAsARunWould(const std::string& configName, CheckHost& checkHost) {
  pc::Machine machine(checkHost);
  machine.dos.commandLine = {configName};
  machine.dos.environment = DoorEnvironment();
  // The door's code works on the current machine, so the command line and the environment are
  // filled in before this.
  pc::Machine::MakeCurrent(&machine);
  bool read = true;
  try {
    ReadDoorConfig();
    session.firstName = FirstWord(session.userName);
  } catch (const pc::ProgramEnd&) {
    // The door's code ends itself by throwing ProgramEnd. Here that ends only the reading, and the
    // check goes on to report it.
    read = false;
  }
  // The machine is local to this function, so it must not stay current after the return. A normal
  // end and a ProgramEnd both come through here.
  pc::Machine::MakeCurrent(nullptr);
  return read;
}

// The byte is unsigned so that the PC's characters from 0x80 up do not count: as a signed char,
// 0x82 would be negative and so below 0x20.
bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

bool HasControlBytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char ch) { return IsControl(ch); });
}

// Control bytes as \xNN, the PC's other characters as their glyphs.
std::string Shown(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char ch : text) {
    // The high four bits pick the first digit and the low four the second: 0x1B is shown as \x1B.
    if (IsControl(ch))
      shown += std::string("\\x") + kHex[ch >> 4] + kHex[ch & 0x0F];
    else
      shown += Cp437ToUtf8(std::string(1, static_cast<char>(ch)));
  }
  return shown;
}

// Appended: a literal before a temporary string draws GCC 12's false -Wrestrict at -O3.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += Shown(text);
  return quoted + '"';
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

void WriteFields(std::string& out) {
  const std::vector<std::pair<const char*, std::string>> fields = {
      {"userName", Quoted(session.userName)},
      {"firstName", Quoted(session.firstName)},
      {"userAlias", Quoted(session.userAlias)},
      {"userLocation", Quoted(session.userLocation)},
      {"userPhone", Quoted(session.userPhone)},
      {"securityLevel", std::to_string(session.securityLevel)},
      {"minutesLeft", std::to_string(session.minutesLeft)},
      {"ansiEnabled", YesNo(session.ansiEnabled)},
      {"baudRate", std::to_string(session.baudRate)},
      {"comPort", std::to_string(session.comPort)},
      {"nodeNumber", std::to_string(session.nodeNumber)},
      {"errorCorrecting", YesNo(session.errorCorrecting)},
      {"lineHandle", std::to_string(session.lineHandle)},
      {"dropFilePath", Quoted(session.dropFilePath)},
      {"sysopName", Quoted(session.sysopName)},
      {"bbsName", Quoted(session.bbsName)},
      {"lockedBaud", std::to_string(session.lockedBaud)},
  };
  out += "Caller and connection:\n";
  // Values line up after 16 columns: userName has 8 letters and gets 8 blanks. A name of more than
  // 16 letters would make the unsigned subtraction wrap to a huge count; the longest here,
  // errorCorrecting, has 15.
  for (const auto& [name, value] : fields)
    out +=
        "  " + std::string(name) + std::string(16 - std::string(name).size(), ' ') + value + "\n";
}

// The path is put directly before each pattern, so it must already end in its separator. Nothing
// removes duplicates: a file that two patterns find is listed twice.
std::vector<std::string> DropFilesFound() {
  std::vector<std::string> found;
  for (const std::string& pattern : boardTypeChosen.dropFiles)
    for (const std::string& name : pc::FindDosFiles(session.dropFilePath + pattern))
      found.push_back(name);
  return found;
}

// The kinds of line end in a file: CR LF, LF alone, CR alone.
std::vector<std::string> LineEndKinds(const std::string& name) {
  const std::string content = FileContent(pc::ResolveDosPath(session.dropFilePath + name));
  bool crLf = false, lf = false, cr = false;
  for (std::size_t at = 0; at < content.size(); ++at) {
    // The LF of a pair is skipped, or it would count again as an LF alone. "A\r\nB\n" gives CR LF
    // and LF; a CR as the last byte counts as CR alone.
    if (content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n') {
      crLf = true;
      ++at;
    } else if (content[at] == '\r') {
      cr = true;
    } else if (content[at] == '\n') {
      lf = true;
    }
  }
  std::vector<std::string> kinds;
  if (crLf) kinds.push_back("CR LF");
  if (lf) kinds.push_back("LF");
  if (cr) kinds.push_back("CR");
  return kinds;
}

// This also guards the index comPort - 1 into setup.lines, which must stay within 0 to 3; test it
// before any such access.
bool PortOpens() {
  return session.comPort >= 1 && session.comPort <= 4;
}

OpenContext CheckContext() {
  OpenContext context;
  context.terminalPresent = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  struct stat status {};
  // The device is filled in only when input and output are both terminals; otherwise the context
  // keeps its default.
  if (context.terminalPresent && fstat(STDOUT_FILENO, &status) == 0)
    context.terminalDevice = status.st_rdev;
  return context;
}

// The line COM n would use; false when it is not usable.
bool WriteComLine(const HostSetup& setup, std::string& out) {
  // A port outside 1-4 does not stop a run, so the answer is true although there is no line to
  // judge.
  if (!PortOpens()) {
    out += "Line: none; no port is opened (a local session)\n";
    return true;
  }
  const LineForm& configured = setup.lines[session.comPort - 1];
  // A handle of 0 or more from the session takes part in choosing the form; a negative one means
  // that none was handed over, and the configured form stands.
  const LineForm form =
      session.lineHandle >= 0
          ? HandedOverForm(configured, {session.lineHandle, session.lineHandoverSerial},
                           CheckContext())
          : configured;
  const LineVerdict verdict = JudgeLine(form);
  out += "Line: COM" + std::to_string(session.comPort) + " is " + verdict.words +
         (verdict.usable ? "" : " (not usable)") + "\n";
  out += "Terminal: " + DescribeProfile(form.terminal, form.charset) + "\n";
  if (session.lineHandle >= 0 && form.kind != LineKind::kFd && !configured.fromVariable)
    out += "  (descriptor " + std::to_string(session.lineHandle) +
           " holds no connected socket here, so the caller is taken to be on standard input "
           "and output)\n";
  return verdict.usable;
}

// Nothing found here stops a run. It judges session, so it is called only after a successful read.
std::vector<std::string> Warnings(const HostSetup& setup) {
  std::vector<std::string> warnings;
  if (PortOpens() && session.baudRate == 0)
    warnings.push_back("COM" + std::to_string(session.comPort) +
                       " has a rate of 0: nothing is sent to the caller");
  // Port 0 with a rate of 0 is a plain local session and gives no warning; port 0 with a rate of
  // 2400 does, and so does port 5.
  if (!PortOpens() && (session.comPort != 0 || session.baudRate != 0))
    warnings.push_back("port " + std::to_string(session.comPort) +
                       " is outside 1-4: no port is opened");
  // The first line that was set by its variable. Its index counts from 0, hence the + 1 below: if
  // the drop file names COM1 and only COM2's variable is set, the warning names COM1's as not set
  // and COM2's as set.
  const auto mapped = std::find_if(setup.lines.begin(), setup.lines.end(),
                                   [](const LineForm& form) { return form.fromVariable; });
  if (PortOpens() && !setup.lines[session.comPort - 1].fromVariable && mapped != setup.lines.end())
    warnings.push_back("the drop file names COM" + std::to_string(session.comPort) + ", but " +
                       LineVariable(session.comPort) + " is not set while " +
                       LineVariable(static_cast<int>(mapped - setup.lines.begin()) + 1) +
                       " is: COM" + std::to_string(session.comPort) +
                       " is standard input and output");
  for (const auto& [field, text] :
       {std::pair{"userName", &session.userName}, std::pair{"userAlias", &session.userAlias}})
    if (HasControlBytes(*text)) warnings.push_back(std::string(field) + " holds control bytes");
  if (session.minutesLeft <= 0)
    warnings.push_back("the caller has " + std::to_string(session.minutesLeft) +
                       " minutes left: the door ends at its first wait");
  // Two kinds are enough for a warning, and the first two are named in the order of LineEndKinds.
  for (const std::string& name : DropFilesFound())
    if (const std::vector<std::string> kinds = LineEndKinds(name); kinds.size() > 1)
      warnings.push_back(name + " mixes line ends (" + kinds[0] + " and " + kinds[1] + ")");
  return warnings;
}

}  // namespace

// Only the first word decides, so --check without a file still reaches RunCheck and gets the usage
// text there.
bool AsksForCheck(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "--check";
}

int RunCheck(const std::vector<std::string>& words) {
  if (words.size() != 2) {
    Print("Usage: scrivlet --check CONFIG\n");
    return kWouldEnd;
  }
  const HostSetup setup = ReadHostSetup({words[1]});
  CheckHost checkHost;
  const bool read = ReadAsARunWould(words[1], checkHost);
  std::string out = "Configuration: " + words[1] + "\n";
  // This does not depend on read: when the door ended after the board type was chosen, the drop
  // files found can still help to explain why.
  if (!boardTypeChosen.keyword.empty()) {
    out += "Board type: " + boardTypeChosen.keyword + "\n";
    for (const std::string& name : DropFilesFound())
      out += "Drop file: " + pc::ResolveDosPath(session.dropFilePath + name) + "\n";
  }
  for (const std::string& message : checkHost.messages)
    out += "Message: " + Shown(message) + "\n";
  // The verdict can change twice below: a successful read hands it to the line's usability, and a
  // setup error then overrides both.
  bool starts = read;
  // After a failed read session may be only partly filled, so its fields, line and warnings are
  // left out.
  if (read) {
    WriteFields(out);
    starts = WriteComLine(setup, out);
    for (const std::string& warning : Warnings(setup))
      out += "Warning: " + Shown(warning) + "\n";
  }
  // Held back until here so that an error in the setup does not hide the rest of the report.
  if (!setup.error.empty()) {
    out += "Error: " + setup.error + "\n";
    starts = false;
  }
  out += starts ? "A run would start.\n" : "A run would end at once.\n";
  Print(out);
  return starts ? 0 : kWouldEnd;
}

}  // namespace host
