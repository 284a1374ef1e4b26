/*
 * Turns the words after --rlogin into RloginOptions, and shares its parsing steps with --serve.
 * The words are first split into a configuration path, a settings file and key-value pairs; then
 * the settings file is applied, and after it the pairs, through the same ApplyDoorSetting. Errors
 * travel as strings, where empty means success, and each level puts its own context in front. The
 * first error stops further settings from being applied.
 */
#include "host/start/rlogin_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "door/settings_text.h"
#include "host/system/file_content.h"

namespace host {

namespace {

constexpr const char* kOption = "--rlogin";

std::string BoardTypeLine(const std::string& path) {
  const std::string content = FileContent(path);
  // Cuts at either line-end character, so "RLOGIN\r\n" gives "RLOGIN"; without a line end the
  // whole content is taken.
  return content.substr(0, content.find_first_of("\r\n"));
}

// The door reads the file itself and says what is wrong with it; only another board type is
// refused here, whose drop file would take the handshake for the caller's keys.
std::string RloginConfigProblem(const std::string& path) {
  if (FileContent(path).empty() || NamesRloginBoard(path)) return "";
  return path + " names board type '" + BoardTypeLine(path) + "'; --rlogin needs RLOGIN on line 1";
}

}  // namespace

std::optional<int> SettingNumber(const std::string& text, int lowest, int highest) {
  // Five digits at most keep std::stoi within int (99999 at the highest), and a sign or a space is
  // refused because it is no digit. "007" passes and gives 7.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int value = std::stoi(text);
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

bool IsServerSetting(const std::string& key) {
  return key == "listen" || key == "nodes" || key == "per-address" || key == "log";
}

std::string ApplyDoorSetting(const std::string& key, const std::string& value,
                             RloginSettings& settings) {
  // A number of the settings: the field takes it when it lies between lowest and 32767.
  const auto number = [&value](int16_t& field, int lowest, const std::string& what) {
    // The returned setter runs after this lambda has ended, so lowest and what are captured by
    // copy. The field and the value belong to the caller of ApplyDoorSetting and outlive the
    // setter.
    return [&field, &value, lowest, what] {
      const auto given = SettingNumber(value, lowest, 32767);
      if (!given) return what + " from " + std::to_string(lowest) + " to 32767";
      field = static_cast<int16_t>(*given);
      return std::string();
    };
  };
  // Building the map changes no setting; just the setter that is looked up below runs.
  const std::map<std::string, std::function<std::string()>> setters = {
      {"level", number(settings.securityLevel, 0, "a level is a number")},
      {"minutes", number(settings.minutesLeft, 1, "minutes are a number")},
      {"node", number(settings.nodeNumber, 1, "a node is a number")},
      {"secret-file", [&] { return ReadSecretFile(value, settings); }},
      {"swap-users",
       [&] {
         const std::string answer = LowerCase(value);
         if (answer != "yes" && answer != "no") return std::string("swap-users is yes or no");
         settings.swapUsers = answer == "yes";
         return std::string();
       }},
  };
  const auto setter = setters.find(key);
  if (setter == setters.end()) return "unknown setting '" + key + "'";
  const std::string error = setter->second();
  // For level with the value "abc" this gives "level: a level is a number from 0 to 32767";
  // ReadSettingsFile then puts the file and line before it.
  return error.empty() ? "" : key + ": " + error;
}

std::string ReadSettingsFile(const std::string& path, const SettingSink& apply) {
  std::ifstream file(path);
  if (!file) return "cannot read the settings file " + path;
  std::string line;
  // The count goes up on skipped lines too, so that the number in an error matches what an editor
  // shows.
  for (int number = 1; std::getline(file, line); ++number) {
    // The comment is cut before the line is split, so "level = 20 # staff" becomes "level = 20",
    // and no value can contain a "#".
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    const std::string where = path + " line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) return where + "not a \"key = value\" line";
    // Keys lose their case but values keep it, as a value may be a file path. A later "=" stays in
    // the value.
    const std::string error =
        apply(LowerCase(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1)));
    if (!error.empty()) return where + error;
  }
  return "";
}

bool NamesRloginBoard(const std::string& configPath) {
  return LowerCase(BoardTypeLine(configPath)) == "rlogin";
}

bool AsksForRlogin(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == kOption;
}

// The list must not be empty, since the first word is read without a check.
ServerCommandLine SplitServerCommandLine(const std::vector<std::string>& words) {
  ServerCommandLine line;
  const std::string& option = words.front();
  for (std::size_t at = 1; at < words.size() && line.error.empty(); ++at) {
    const std::string& word = words[at];
    if (word.rfind("--", 0) != 0) {
      if (!line.configPath.empty()) line.error = option + " takes one configuration file";
      line.configPath = word;
    } else if (word == "--swap-users") {
      line.given.emplace_back("swap-users", "yes");
    } else if (at + 1 >= words.size()) {
      // Must stand before the two branches below, which step on to the next word without checking
      // that there is one.
      line.error = word + " needs a value";
    } else if (word == "--settings") {
      line.settingsFile = words[++at];
    } else {
      // Any other option is accepted here with its dashes removed; an unknown name is refused
      // later, when ApplyDoorSetting does not find it.
      line.given.emplace_back(word.substr(2), words[++at]);
    }
  }
  if (line.error.empty() && line.configPath.empty())
    line.error = option + " needs the door configuration file";
  return line;
}

RloginOptions ParseRloginOptions(const std::vector<std::string>& words) {
  RloginOptions options;
  const ServerCommandLine line = SplitServerCommandLine(words);
  options.configPath = line.configPath;
  options.error = line.error;
  if (options.error.empty()) options.error = RloginConfigProblem(options.configPath);
  if (options.error.empty() && !line.settingsFile.empty())
    options.error =
        ReadSettingsFile(line.settingsFile, [&](const std::string& key, const std::string& value) {
          return IsServerSetting(key) ? std::string()
                                      : ApplyDoorSetting(key, value, options.settings);
        });
  // Applied after the settings file, so that "--level 20" replaces a level of 10 from the file.
  // Among repeated options the last one wins.
  for (const auto& [key, value] : line.given)
    if (options.error.empty()) options.error = ApplyDoorSetting(key, value, options.settings);
  if (!options.error.empty()) options.error = "--rlogin: " + options.error;
  return options;
}

std::string ReadSecretFile(const std::string& path, RloginSettings& settings) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "cannot read " + path;
  // Any permission bit for group or others is enough to refuse: mode 640 fails, 600 passes.
  if (status.st_mode & (S_IRWXG | S_IRWXO))
    return path + " may be read by others; make it readable by its owner alone (chmod 600)";
  std::ifstream file(path);
  if (!file) return "cannot read " + path;
  std::string line;
  while (std::getline(file, line)) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    // "[Main] abc" stores "abc" under "main". A line that opens with "[" but has no "]" is taken
    // as the secret for every board.
    if (line.front() == '[' && line.find(']') != std::string::npos) {
      const std::size_t close = line.find(']');
      const std::string secret = Trimmed(line.substr(close + 1));
      if (secret.empty())
        return path + ": the board [" + line.substr(1, close - 1) + "] has no secret";
      settings.secretsByTag[LowerCase(line.substr(1, close - 1))] = secret;
    } else {
      // Each further line without a tag replaces the one before, so the last one counts.
      settings.secret = line;
    }
  }
  if (!settings.secret && settings.secretsByTag.empty()) return path + " holds no secret";
  return "";
}

}  // namespace host
