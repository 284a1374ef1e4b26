#include "host/line/rlogin_logon.h"

#include <algorithm>
#include <cctype>

#include "door/session.h"
#include "door/settings_text.h"

namespace host {

namespace {

constexpr int32_t kRateWithoutOne = 38400;

bool IsControl(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

// Without control bytes and the blanks at either end, cut to the longest.
std::string Printable(std::string text, std::size_t longest) {
  text.erase(std::remove_if(text.begin(), text.end(), IsControl), text.end());
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > longest) text.resize(longest);
  return text;
}

// "[tag]name": the calling board's tag, taken off the name.
std::string TakeBoardTag(std::string& name) {
  if (name.empty() || name.front() != '[') return "";
  const std::size_t close = name.find(']');
  if (close == std::string::npos) return "";
  std::string tag = name.substr(1, close - 1);
  name.erase(0, close + 1);
  return tag;
}

// Compares without ending early, so that the time taken tells nothing of the secret.
bool SameSecret(const std::string& given, const std::string& secret) {
  unsigned char difference = given.size() == secret.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ (i < secret.size() ? secret[i] : 0));
  return difference == 0;
}

// Once the sysop has set any secret, every caller must give the one of their board (or the
// one of every board): a board without a secret of its own is not let in on none.
bool Admitted(const std::string& given, const std::string& tag, const RloginSettings& settings) {
  if (!settings.secret && settings.secretsByTag.empty()) return true;
  if (const auto found = settings.secretsByTag.find(LowerCase(tag));
      found != settings.secretsByTag.end())
    return SameSecret(given, found->second);
  return settings.secret && SameSecret(given, *settings.secret);
}

// "type/speed": a speed that is a number sets the rate; only a plain-text terminal goes without
// ANSI. A door code ("xtrn=CODE", or bare) names no terminal and so keeps ANSI.
void ReadTerminalField(const std::string& field, pc::LineLogon& logon) {
  const std::size_t slash = field.find('/');
  const std::string type = LowerCase(field.substr(0, slash));
  const std::string speed = slash == std::string::npos ? "" : field.substr(slash + 1);
  const bool number =
      !speed.empty() && speed.size() <= 9 && std::all_of(speed.begin(), speed.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      });
  logon.rate =
      number && std::stol(speed) > 0 ? static_cast<int32_t>(std::stol(speed)) : kRateWithoutOne;
  logon.ansi = type != "dumb" && type != "ascii" && type != "tty";
}

}  // namespace

pc::LineLogon ServersCaller(const RloginSettings& settings) {
  pc::LineLogon logon;
  logon.securityLevel = settings.securityLevel;
  logon.minutesLeft = settings.minutesLeft;
  logon.nodeNumber = settings.nodeNumber;
  logon.rate = kRateWithoutOne;
  return logon;
}

RloginVerdict JudgeRloginHandshake(const RloginHandshake& handshake,
                                   const RloginSettings& settings) {
  const std::string& given = settings.swapUsers ? handshake.serverUser : handshake.clientUser;
  std::string name = settings.swapUsers ? handshake.clientUser : handshake.serverUser;
  RloginVerdict verdict;
  verdict.boardTag = Printable(TakeBoardTag(name), kMaxText);
  if (!Admitted(given, verdict.boardTag, settings)) {
    verdict.refusal = "Access denied.";
    return verdict;
  }
  name = Printable(name, kMaxText);
  if (name.empty()) {
    verdict.refusal = "No user name was given.";
    return verdict;
  }
  pc::LineLogon logon = ServersCaller(settings);
  logon.userName = name;
  logon.userLocation = verdict.boardTag;
  ReadTerminalField(handshake.terminal, logon);
  verdict.logon = logon;
  return verdict;
}

}  // namespace host
