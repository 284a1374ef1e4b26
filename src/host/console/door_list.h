#pragma once
// `scrivlet --list`: one line for each running door.

namespace console {

int ListDoors();

}  // namespace console
