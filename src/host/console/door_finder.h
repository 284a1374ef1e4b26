#pragma once
// Finding running doors for a console: the live sockets in the run directory, and the one a
// sysop names by node number or socket path.
#include <optional>
#include <string>
#include <vector>

namespace console {

struct FoundSockets {
  std::vector<std::string> paths;  // live sockets, by node
  std::string problem;             // why none can be looked at
};

FoundSockets LiveDoorSockets();

// The socket for `--attach [NODE|SOCKET]`: the path, or the text of why there is none.
struct ChosenDoor {
  std::string path;
  std::string problem;
};
ChosenDoor ChooseDoor(const std::optional<std::string>& target);

}  // namespace console
