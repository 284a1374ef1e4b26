/*
 * Answers the command lines that only ask about the program, and turns away option words that
 * nothing else took. AnswersInfoRequest handles --help and --version when they stand alone, and
 * RefuseStrayOption is the last stop for a first word with two dashes. The two share one usage
 * text, which goes to standard output when asked for and to the error output after a refusal.
 */
#include "host/start/usage.h"

#include "host/system/print.h"

namespace host {

namespace {

// Joined from two adjacent literals, so SCRIVLET_VERSION must be a macro that expands to a string
// literal; a variable or a bare number would not compile.
constexpr const char* kVersionLine = "Scrivlet " SCRIVLET_VERSION;

// Everything after the plus is a single literal made of adjacent pieces, so a new line needs its
// own "\n" and no operator. The defaults in the text, such as 10 for the level and 60 for the
// minutes, are typed in by hand and not taken from the code that uses them, so a changed default
// or a new option must be changed here as well.
std::string UsageText() {
  return std::string(kVersionLine) +
         ", a post board door\n"
         "\n"
         "Usage: scrivlet CONFIG [/L | IRQ]\n"
         "       scrivlet --check [--rlogin | --serve [SERVER OPTIONS]] CONFIG\n"
         "                 tell what the door reads, and start nothing\n"
         "       scrivlet --html CONFIG\n"
         "                 write the board as one web page to standard output\n"
         "       scrivlet --attach [NODE | SOCKET] | --list\n"
         "       scrivlet --rlogin [SERVER OPTIONS] CONFIG\n"
         "       scrivlet --wall-sync CONFIG\n"
         "                 take the wall's new messages into the board (wall.cfg)\n"
         "       scrivlet --serve [SERVER OPTIONS] CONFIG\n"
         "       scrivlet --help | --version\n"
         "  CONFIG  the door configuration file (board type, drop file directory,\n"
         "          sysop name, board name, locked port rate)\n"
         "  /L      local logon on this terminal, without a drop file\n"
         "  IRQ     the serial port's non-standard interrupt line, 0-15\n"
         "  --attach  the sysop's console of a running door (Ctrl-] leaves)\n"
         "  --list    the running doors\n"
         "  --rlogin  one RLogin caller of a door server on standard input and output\n"
         "            (CONFIG's board type RLOGIN); SERVER OPTIONS:\n"
         "    --level N          the caller's security level (10)\n"
         "    --minutes N        the caller's minutes (60)\n"
         "    --node N           the node number (1)\n"
         "    --secret-file FILE client-user must be FILE's secret (mode 600)\n"
         "    --swap-users       the sender puts the name first, the secret second\n"
         "    --settings FILE    the same as \"key = value\" lines\n"
         "  --serve   a door server: takes RLogin callers and starts a door for each as\n"
         "            --rlogin with --node N, the lowest free node; SERVER OPTIONS as\n"
         "            --rlogin's but --node, and:\n"
         "    --listen ADDR:PORT where callers come in (127.0.0.1:5513; [::1]:PORT, 0.0.0.0)\n"
         "    --nodes N          doors at once, on nodes 1-N (32)\n"
         "    --per-address N    callers at once from one address (4)\n"
         "    --log FILE         the log goes to FILE instead of standard error\n"
         "    in the settings file: listen, nodes, per-address, log; SIGHUP re-reads it\n"
         "\n"
         "SCRIVLET_COM1 .. SCRIVLET_COM4 say what each COM port is connected to:\n"
         "  /dev/ttyS0, /dev/pts/3   a serial port or a pty\n"
         "  tcp:HOST:PORT            connect to a caller ([v6]:PORT for IPv6)\n"
         "  listen:[HOST:]PORT       wait for one caller (host 127.0.0.1 by default)\n"
         "  fd:N                     an open socket or device the board passes on\n"
         "  stdio                    standard input and output (the default)\n"
         "  any of them with +telnet to speak telnet on the line\n"
         "\n"
         "SCRIVLET_CHARSET says what the caller's terminal shows: cp437 (the default),\n"
         "utf8, or auto to ask the terminal.\n"
         "SCRIVLET_TERMINAL says what kind of terminal it is: ansi-bbs (the default for\n"
         "cp437) or xterm (the default for utf8), for which the door's screens are adapted.\n"
         "\n"
         "SCRIVLET_TRACE=FILE appends a timestamped line to FILE for each thing the door\n"
         "sees and does: the lines, telnet, consoles, children, signals. The caller's\n"
         "text goes in only with SCRIVLET_TRACE_TEXT=1.\n"
         "\n"
         "SCRIVLET_HTML=FILE rewrites that web page in FILE after every saved post, whole\n"
         "(a new file renamed over the old), readable by all, for the board's web server.\n"
         "\n"
         "Files: the configuration file, the board's drop file (DOOR.SYS, DORINFO1.DEF,\n"
         "CALLINFO.BBS, SFDOORS.DAT, PCBOARD.SYS with USERS, CHAIN.TXT, TRIBBS.SYS or\n"
         "DOOR32.SYS; none for RLOGIN),\n"
         "and in the current directory svcfg.cfg (settings), scriv.dat (posts) and\n"
         "wall.cfg (the wall between boards over echomail; JAM(mbp) - Copyright 1993\n"
         "Joaquim Homrighausen, Andrew Milner, Mats Birch, Mats Wallin. ALL RIGHTS\n"
         "RESERVED.).\n"
         "The shell for ALT+D is COMSPEC, else SHELL, else /bin/sh.\n"
         "Console sockets are in SCRIVLET_RUN_DIR, else XDG_RUNTIME_DIR/scrivlet,\n"
         "else /tmp/scrivlet-UID; SCRIVLET_CONSOLE=off turns them off.\n";
}

}  // namespace

bool AnswersInfoRequest(const std::vector<std::string>& words) {
  // Exactly one word is required. "--help" followed by another word therefore gives false here and
  // prints nothing, and RefuseStrayOption then has the fitting message for it.
  if (words.size() != 1) return false;
  if (words[0] == "--help")
    Print(UsageText());
  else if (words[0] == "--version")
    Print(std::string(kVersionLine) + "\n");
  else
    return false;
  // Reached only after one of the two texts was printed, so true means that the request is fully
  // answered and no door needs to start.
  return true;
}

// Knows none of the other options, so it has to run after the commands that take them: given
// "--check" or "--serve" as the first word, it would call them unknown.
std::optional<int> RefuseStrayOption(const std::vector<std::string>& words) {
  // Looks at the first word alone. An empty command line and one that begins with a configuration
  // file both pass, and a later word such as "/L" is not examined. A configuration file whose name
  // starts with two dashes is refused as an option.
  if (words.empty() || !words[0].starts_with("--")) return std::nullopt;
  // These two are known options, so when they arrive here with further words the message blames
  // the extra word: "--version now" gives "--version takes no other word", while "--foo" gives
  // "unknown option --foo".
  const bool isInfoRequest = words[0] == "--help" || words[0] == "--version";
  PrintProblem(isInfoRequest ? words[0] + " takes no other word" : "unknown option " + words[0]);
  PrintError(UsageText());
  return 1;
}

}  // namespace host
