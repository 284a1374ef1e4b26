#pragma once
// The kind of terminal the caller sits at (SCRIVLET_TERMINAL): ansi-bbs takes the door's bytes as
// the PC's terminal programs did; xterm is an xterm-class terminal (xterm, PuTTY, a Linux console),
// for which the line adapts the door's stream (host/xterm_stream.h). Unset, it follows the
// character set: xterm for a UTF-8 terminal, ansi-bbs for a CP437 one.
#include <optional>
#include <string>

#include "host/charset/caller_charset.h"

namespace host {

enum class TerminalProfile { kAnsiBbs, kXterm };

inline constexpr const char* kTerminalVariable = "SCRIVLET_TERMINAL";

struct TerminalSettingResult {
  bool understood = true;
  std::optional<TerminalProfile> profile;  // nullopt: follows the character set
  std::string error;                       // names the variable
};
// value nullptr: the variable is unset.
TerminalSettingResult ParseTerminalSetting(const char* value);

// The profile of a line; nullopt while the character set is still to be asked.
std::optional<TerminalProfile> ProfileFor(std::optional<TerminalProfile> set,
                                          CharsetSetting charset);
const char* ProfileName(TerminalProfile profile);
// The profile a run would use, in words.
std::string DescribeProfile(std::optional<TerminalProfile> set, CharsetSetting charset);

}  // namespace host
