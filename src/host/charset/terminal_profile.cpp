/*
 * Turns the terminal setting into the profile a line runs with. A profile set by name wins;
 * without one the character set decides. While that is still kAuto there is no profile, so a
 * caller must ask again once the set is known.
 */
#include "host/charset/terminal_profile.h"

namespace host {

TerminalSettingResult ParseTerminalSetting(const char* value) {
  if (!value) return {};
  const std::string text = value;
  if (text == "ansi-bbs") return {true, TerminalProfile::kAnsiBbs, ""};
  if (text == "xterm") return {true, TerminalProfile::kXterm, ""};
  // A variable that is set but empty ends up here too; only an unset one counts as no choice.
  return {false, std::nullopt,
          std::string(kTerminalVariable) + "=\"" + text +
              "\" is not understood; give ansi-bbs or xterm"};
}

std::optional<TerminalProfile> ProfileFor(std::optional<TerminalProfile> set,
                                          CharsetSetting charset) {
  if (set) return set;
  switch (charset) {
    case CharsetSetting::kUtf8:
      return TerminalProfile::kXterm;
    case CharsetSetting::kCp437:
      return TerminalProfile::kAnsiBbs;
    case CharsetSetting::kAuto:
      break;
  }
  return std::nullopt;
}

const char* ProfileName(TerminalProfile profile) {
  return profile == TerminalProfile::kXterm ? "xterm" : "ansi-bbs";
}

std::string DescribeProfile(std::optional<TerminalProfile> set, CharsetSetting charset) {
  if (const std::optional<TerminalProfile> profile = ProfileFor(set, charset))
    return ProfileName(*profile);
  // Reached only for kAuto without a set profile.
  return "xterm if the terminal answers that it is UTF-8, else ansi-bbs";
}

}  // namespace host
