/*
 * Turns the server's command line and settings file into one ServeOptions, and that back into the
 * argument list for a door. Settings from both sources pass through ApplyServerSetting, which
 * keeps the server's own and hands the rest to the door's parser. The first error stops further
 * settings from being applied and is left in the result's error field, so a caller must look there
 * before using the other fields.
 */
#include "server/serve_options.h"

#include <arpa/inet.h>

#include <functional>
#include <map>
#include <optional>

#include "host/start/rlogin_options.h"

namespace server {

namespace {

constexpr const char* kOption = "--serve";
constexpr int kMostNodes = 999;

bool IsNumericAddress(const std::string& host) {
  // Sized for IPv6, the larger of the two forms; only the success of the conversion matters, not
  // the bytes.
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// "ADDRESS:PORT", "[v6]:PORT" or "PORT".
std::optional<ListenAddress> ReadListenAddress(const std::string& text) {
  ListenAddress address;
  std::string portText = text;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find("]:");
    if (close == std::string::npos) return std::nullopt;
    // In "[::1]:5513" the "]:" is at index 4, so the host is the 3 characters "::1" and the port
    // text starts at index 6.
    address.host = text.substr(1, close - 1);
    portText = text.substr(close + 2);
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
    // Split at the last colon. Text without a colon skips this branch and keeps the default host,
    // while ":5513" gives an empty host, which the numeric test below refuses.
    address.host = text.substr(0, colon);
    portText = text.substr(colon + 1);
  }
  const auto port = host::SettingNumber(portText, 0, 65535);
  if (!port || !IsNumericAddress(address.host)) return std::nullopt;
  address.port = static_cast<uint16_t>(*port);
  return address;
}

// Returns what the value should have been, for the caller to put after the key, or empty on
// success; into is untouched on an error.
std::string SetNumber(const std::string& value, int& into) {
  const auto number = host::SettingNumber(value, 1, kMostNodes);
  if (!number) return "a number from 1 to " + std::to_string(kMostNodes);
  into = *number;
  return "";
}

std::string ApplyServerSetting(const std::string& key, const std::string& value,
                               ServeOptions& options) {
  // The lambdas hold references to this call's arguments, so the map must not outlive it. Only the
  // one found under key is run.
  const std::map<std::string, std::function<std::string()>> setters = {
      {"listen",
       [&] {
         const auto address = ReadListenAddress(value);
         if (!address)
           return std::string(
               "a numeric ADDRESS:PORT, such as 127.0.0.1:5513, 0.0.0.0:5513 or [::1]:5513");
         options.listen = *address;
         return std::string();
       }},
      {"nodes", [&] { return SetNumber(value, options.nodes); }},
      {"per-address", [&] { return SetNumber(value, options.perAddress); }},
      {"log",
       [&] {
         options.logPath = value;
         return value.empty() ? std::string("a file to append the log to") : std::string();
       }},
      {"node",
       [&] { return std::string("the server gives each caller the lowest free node; set nodes"); }},
  };
  const auto setter = setters.find(key);
  if (setter == setters.end()) {
    // The door's parser gets the setting too; the path is kept besides because DoorArguments has
    // to pass it to each door.
    if (key == "secret-file") options.secretFile = value;
    return host::ApplyDoorSetting(key, value, options.door);
  }
  const std::string error = setter->second();
  return error.empty() ? "" : key + ": " + error;
}

}  // namespace

bool AsksForServe(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == kOption;
}

ServeOptions ParseServeOptions(const std::vector<std::string>& words) {
  ServeOptions options;
  const host::ServerCommandLine line = host::SplitServerCommandLine(words);
  options.configPath = line.configPath;
  options.error = line.error;
  if (options.error.empty() && !host::NamesRloginBoard(options.configPath))
    options.error = options.configPath + " must name board type RLOGIN on line 1";
  const auto apply = [&](const std::string& key, const std::string& value) {
    return ApplyServerSetting(key, value, options);
  };
  // The settings file comes before the command line, so the command line wins: nodes 8 in the file
  // and --nodes 16 leave 16.
  if (options.error.empty() && !line.settingsFile.empty())
    options.error = host::ReadSettingsFile(line.settingsFile, apply);
  for (const auto& [key, value] : line.given)
    if (options.error.empty()) options.error = apply(key, value);
  if (!options.error.empty()) options.error = "--serve: " + options.error;
  return options;
}

// For node 3, without a secret file or swapped users, the list is --rlogin, --level and its
// number, --minutes and its number, --node, 3 and the configuration path.
std::vector<std::string> DoorArguments(const ServeOptions& options, int node) {
  std::vector<std::string> arguments = {"--rlogin", "--level",
                                        std::to_string(options.door.securityLevel), "--minutes",
                                        std::to_string(options.door.minutesLeft)};
  if (!options.secretFile.empty()) {
    arguments.push_back("--secret-file");
    arguments.push_back(options.secretFile);
  }
  if (options.door.swapUsers) arguments.push_back("--swap-users");
  arguments.push_back("--node");
  arguments.push_back(std::to_string(node));
  arguments.push_back(options.configPath);
  return arguments;
}

std::string ShownAddress(const std::string& host, uint16_t port) {
  // Only an IPv6 address holds a colon. The brackets keep its end apart from the port, so "::1"
  // and 5513 show as "[::1]:5513", a form ReadListenAddress takes back.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace server
