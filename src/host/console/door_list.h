#pragma once
// `scrivlet --list`: one line for each running door.
#include <ostream>

namespace console {

int ListDoors(std::ostream& out);

}  // namespace console
