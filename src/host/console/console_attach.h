#pragma once
// `scrivlet --attach`: a running door's screen in this terminal, drawn as the local sysop's
// terminal draws it, and this terminal's keys sent as the sysop's. Ctrl-] leaves.
#include <optional>
#include <string>

namespace console {

inline constexpr uint8_t kLeaveKey = 0x1D;  // Ctrl-]

// The exit code: 0 when the door ended or the sysop left, 1 when no console could be shown.
int AttachConsole(const std::optional<std::string>& target);

}  // namespace console
