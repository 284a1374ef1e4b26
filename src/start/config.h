#pragma once
// The door configuration file named on the command line, and the command line's second word.
#include <cstdint>
#include <string>
#include <vector>

// The board type the configuration named, with the names of its drop files ("?" for any one
// byte), once ReadDoorConfig has matched it; empty before that and for a local logon.
struct BoardTypeChoice {
  std::string keyword;
  std::vector<std::string> dropFiles;
};
extern BoardTypeChoice boardTypeChosen;

// Reads the five lines of the configuration file into the session record and gives back the
// board-type line; a file that does not open or read ends the program with its message.
std::string ReadConfigFile(const std::string& configName);
// Reads the configuration file into the session record, then runs the local logon or the
// board's drop-file reader; every failure ends the program with its message.
void ReadDoorConfig();

// The second command-line word as an interrupt line: a whole number (leading blanks, decimal or
// "$" hex, a sign), anything else 0; 0 without a second word. The caller checks the range.
int32_t CommandLineIrq();
