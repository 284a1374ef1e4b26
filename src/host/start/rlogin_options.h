#pragma once
// `scrivlet --rlogin [OPTIONS] CONFIG`: the door for one caller of a door server, on standard
// input and output (or SCRIVLET_COM1). The options set what the server gives each caller:
//   --level N          security level (default 10)
//   --minutes N        minutes the caller may stay (default 60)
//   --node N           node number (default 1)
//   --secret-file FILE client-user must be the secret in FILE (see ReadSecretFile)
//   --swap-users       the name is in client-user, the secret in server-user
//   --settings FILE    the same settings as "key = value" lines: level, minutes, node,
//                      secret-file, swap-users (yes or no); options on the line win. The keys
//                      of --serve (listen, nodes, per-address, log) are passed over, so that
//                      one file serves both.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/line/rlogin_logon.h"

namespace host {

struct RloginOptions {
  RloginSettings settings;
  std::string configPath;
  std::string error;  // for standard error; set when the door must not start
};

bool AsksForRlogin(const std::vector<std::string>& words);

// The words of --rlogin or --serve (the first word, named in errors): "--key value" settings
// (--swap-users alone), --settings FILE and the configuration file.
struct ServerCommandLine {
  std::vector<std::pair<std::string, std::string>> given;
  std::string settingsFile;
  std::string configPath;
  std::string error;
};
ServerCommandLine SplitServerCommandLine(const std::vector<std::string>& words);
// Whether the configuration's line 1 is the board type RLOGIN.
bool NamesRloginBoard(const std::string& configPath);
RloginOptions ParseRloginOptions(const std::vector<std::string>& words);

// A whole number from lowest to highest, as a setting gives it.
std::optional<int> SettingNumber(const std::string& text, int lowest, int highest);
bool IsServerSetting(const std::string& key);
// One setting of the door's by its name; an error for standard error, or empty.
std::string ApplyDoorSetting(const std::string& key, const std::string& value,
                             RloginSettings& settings);
// A settings file's "key = value" lines ("#" starts a comment), each given to apply, which
// returns an error or empty. Returns the first error, with the file and line, or empty.
using SettingSink = std::function<std::string(const std::string& key, const std::string& value)>;
std::string ReadSettingsFile(const std::string& path, const SettingSink& apply);

// A secret file: a line that starts with "#" is a comment; any other line is the secret of
// every board, a line
// "[tag] secret" that of the board with the tag. The file must be readable by its owner alone.
// Returns an error for standard error, or empty.
std::string ReadSecretFile(const std::string& path, RloginSettings& settings);

}  // namespace host
