#include "host/start/config_check.h"

#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <optional>

#include "app/settings.h"
#include "door/session.h"
#include "host/charset/cp437.h"
#include "host/line/line_check.h"
#include "host/line/line_handover.h"
#include "host/start/board_check.h"
#include "host/start/host_setup.h"
#include "host/start/offline_host.h"
#include "host/start/rlogin_options.h"
#include "host/system/file_content.h"
#include "host/system/print.h"
#include "pc/machine.h"
#include "start/config.h"
#include "start/startup.h"
#include "wall/wall.h"

namespace host {

namespace {

constexpr int kWouldEnd = 1;

// For board type RLOGIN: the caller a run would take from the handshake, as the server's
// settings make every caller; the handshake's own fields are the caller's to send.
class HandshakeStandIn : public pc::SerialLine {
 public:
  explicit HandshakeStandIn(const RloginSettings& settings) : settings_(settings) {}
  bool Receive(uint8_t& /*byte*/) override { return false; }
  void Transmit(uint8_t /*byte*/) override {}
  bool Carrier() override { return true; }
  bool ClearToSend() override { return true; }
  std::optional<pc::LineLogon> TakeLogon() override {
    pc::LineLogon logon = ServersCaller(settings_);
    logon.userName = "(the name the handshake gives)";
    return logon;
  }

 private:
  RloginSettings settings_;
};

// The exit codes of a run whose line does not open, and of a post that cannot be saved.
constexpr int kLineFailureExitCode = 1;
constexpr int kPostFailureExitCode = dos_error::kNotOpenForOutput;
constexpr int kWallConfigExitCode = 1;

// How far a run would get on its files, read in the order a run reads them.
struct RunReading {
  bool doorRead = false;  // the configuration and the drop file
  std::optional<BoardCheck> board;
  std::optional<int> endCode;  // of the run that the files end
};

RunReading ReadAsARunWould(const std::string& configName, MessageKeepingHost& checkHost,
                           pc::SerialLine* com1) {
  pc::Machine machine(checkHost);
  machine.ConnectCom(1, com1);
  machine.dos.commandLine = {configName};
  machine.dos.environment = DoorEnvironment();
  pc::Machine::MakeCurrent(&machine);
  RunReading reading;
  try {
    ReadDoorConfig();
    session.firstName = FirstWord(session.userName);
    reading.doorRead = true;
    reading.board = ReadBoardFiles();
  } catch (const pc::ProgramEnd& end) {
    reading.endCode = end.exitCode;
  }
  pc::Machine::MakeCurrent(nullptr);
  return reading;
}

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

std::string ServerSettingsLine(const RloginSettings& settings) {
  std::string secrets = settings.secret ? "one for every board" : "none for every board";
  for (const auto& [tag, secret] : settings.secretsByTag)
    secrets += ", [" + tag + "]";
  return "RLogin server: level " + std::to_string(settings.securityLevel) + ", " +
         std::to_string(settings.minutesLeft) + " minutes, node " +
         std::to_string(settings.nodeNumber) + ", secrets: " + secrets +
         ", users swapped: " + YesNo(settings.swapUsers) + "\n";
}

using Fields = std::vector<std::pair<const char*, std::string>>;

void WriteBlock(const std::string& title, const Fields& fields, std::string& out) {
  out += title + "\n";
  for (const auto& [name, value] : fields)
    out +=
        "  " + std::string(name) + std::string(16 - std::string(name).size(), ' ') + value + "\n";
}

void WriteFields(std::string& out) {
  const Fields fields = {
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
  WriteBlock("Caller and connection:", fields, out);
}

void WriteBoardFiles(const BoardCheck& board, std::string& out) {
  const AppSettings& loaded = board.settings;
  const Fields fields = {
      {"minSecurity", std::to_string(loaded.minSecurity)},
      {"ruleColor", std::to_string(loaded.ruleColor)},
      {"labelColor", std::to_string(loaded.labelColor)},
      {"nameColor", std::to_string(loaded.nameColor)},
      {"textColor", std::to_string(loaded.textColor)},
      {"maxPosts", std::to_string(loaded.maxPosts)},
      {"mayNotPost", YesNo(loaded.mayNotPost)},
  };
  const std::string source = kSettingsFileName;
  WriteBlock(board.settingsFound ? "Board settings (" + source + "):"
                                 : "Board settings (no " + source +
                                       ": the standard ones, and every caller may post):",
             fields, out);
  out += "Posts: " + PostFileSummary(board) + "\n";
}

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

bool PortOpens() {
  return session.comPort >= 1 && session.comPort <= 4;
}

OpenContext CheckContext() {
  OpenContext context;
  context.terminalPresent = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  struct stat status {};
  if (context.terminalPresent && fstat(STDOUT_FILENO, &status) == 0)
    context.terminalDevice = status.st_rdev;
  return context;
}

// The line COM n would use; false when it is not usable.
bool WriteComLine(const HostSetup& setup, std::string& out) {
  if (!PortOpens()) {
    out += "Line: none; no port is opened (a local session)\n";
    return true;
  }
  const LineForm& configured = setup.lines[session.comPort - 1];
  const LineForm form =
      session.lineHandle >= 0
          ? HandedOverForm(configured, {session.lineHandle, session.lineHandoverSerial},
                           CheckContext())
          : configured;
  const LineVerdict verdict = JudgeLine(form);
  out += "Line: COM" + std::to_string(session.comPort) +
         (verdict.usable ? " is " : " is not usable: ") + verdict.words + "\n";
  out += "Terminal: " + DescribeProfile(form.terminal, form.charset) + "\n";
  if (session.lineHandle >= 0 && form.kind != LineKind::kFd && !configured.fromVariable)
    out += "  (descriptor " + std::to_string(session.lineHandle) +
           " holds no connected socket here, so the caller is taken to be on standard input "
           "and output)\n";
  return verdict.usable;
}

std::string SetupErrorLine(const HostSetup& setup) {
  return "Error: " + setup.error + "\n";
}

// The line COM n would use, or in its place the setting that leaves the door none; false when a
// run would not start.
bool WriteLineOrSetupError(const HostSetup& setup, std::string& out) {
  if (setup.error.empty()) return WriteComLine(setup, out);
  out += SetupErrorLine(setup);
  return false;
}

std::vector<std::string> Warnings(const HostSetup& setup) {
  std::vector<std::string> warnings;
  if (PortOpens() && session.baudRate == 0)
    warnings.push_back("COM" + std::to_string(session.comPort) +
                       " has a rate of 0: nothing is sent to the caller");
  if (!PortOpens() && (session.comPort != 0 || session.baudRate != 0))
    warnings.push_back("port " + std::to_string(session.comPort) +
                       " is outside 1-4: no port is opened");
  const auto mapped = std::find_if(setup.lines.begin(), setup.lines.end(),
                                   [](const LineForm& form) { return form.fromVariable; });
  if (setup.error.empty() && PortOpens() && !setup.lines[session.comPort - 1].fromVariable &&
      mapped != setup.lines.end())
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
  for (const std::string& name : DropFilesFound())
    if (const std::vector<std::string> kinds = LineEndKinds(name); kinds.size() > 1)
      warnings.push_back(name + " mixes line ends (" + kinds[0] + " and " + kinds[1] + ")");
  return warnings;
}

// The exit code of a run that ends before the board, by the first of its steps that fails: the
// host's setup, the configuration and drop file, the line, the settings.
std::optional<int> RunEndCode(const HostSetup& setup, const RunReading& reading, bool lineUsable) {
  if (!setup.error.empty()) return setup.exitCode;
  if (!reading.doorRead) return reading.endCode;
  if (!lineUsable) return kLineFailureExitCode;
  return reading.endCode;
}

}  // namespace

bool AsksForCheck(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "--check";
}

// --check CONFIG, or --check --rlogin [SERVER OPTIONS] CONFIG for a door server's settings.
int RunCheck(const std::vector<std::string>& words) {
  const bool serverOptions = words.size() >= 2 && words[1] == "--rlogin";
  if (words.size() != 2 && !serverOptions) {
    Print("Usage: scrivlet --check [--rlogin [SERVER OPTIONS]] CONFIG\n");
    return kWouldEnd;
  }
  RloginOptions rlogin;
  if (serverOptions) {
    rlogin = ParseRloginOptions({words.begin() + 1, words.end()});
    if (!rlogin.error.empty()) {
      Print("Error: " + rlogin.error + "\n");
      return kWouldEnd;
    }
  } else {
    rlogin.configPath = words[1];
  }
  const std::string& config = rlogin.configPath;
  const bool rloginBoard = NamesRloginBoard(config);
  const HostSetup setup = ReadHostSetup({config});
  MessageKeepingHost checkHost;
  HandshakeStandIn standIn(rlogin.settings);
  const RunReading reading = ReadAsARunWould(config, checkHost, rloginBoard ? &standIn : nullptr);
  std::string out = "Configuration: " + config + "\n";
  if (rloginBoard) out += ServerSettingsLine(rlogin.settings);
  if (!boardTypeChosen.keyword.empty()) {
    out += "Board type: " + boardTypeChosen.keyword + "\n";
    for (const std::string& name : DropFilesFound())
      out += "Drop file: " + pc::ResolveDosPath(session.dropFilePath + name) + "\n";
  }
  for (const std::string& message : checkHost.messages)
    out += "Message: " + Shown(message) + "\n";
  bool lineUsable = false;
  if (reading.doorRead) {
    WriteFields(out);
    lineUsable = WriteLineOrSetupError(setup, out);
    for (const std::string& warning : Warnings(setup))
      out += "Warning: " + Shown(warning) + "\n";
  } else if (!setup.error.empty()) {
    out += SetupErrorLine(setup);
  }
  if (reading.board) WriteBoardFiles(*reading.board, out);
  if (!setup.boardPage.empty())
    out += "Web page: " + setup.boardPage + ", rewritten after every saved post\n";
  const wall::WallConfigReading wallReading = wall::ReadWallConfig();
  for (const std::string& line : wall::DescribeWall(wallReading))
    out += line + "\n";
  std::optional<int> endCode = RunEndCode(setup, reading, lineUsable);
  if (!endCode && !wallReading.errors.empty()) endCode = kWallConfigExitCode;
  const bool postEndsIt = reading.board && !reading.board->takesPosts;
  if (endCode)
    out += "A run would end at once, with exit code " + std::to_string(*endCode) + ".\n";
  else if (postEndsIt)
    out += "A run would start, but a post would end it with exit code " +
           std::to_string(kPostFailureExitCode) + ".\n";
  else
    out += "A run would start.\n";
  Print(out);
  return endCode || postEndsIt ? kWouldEnd : 0;
}

}  // namespace host
