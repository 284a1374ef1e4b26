#pragma once
// The wall between boards from the host's side: the hook that lets the board reach it, and
// "scrivlet --wall-sync CONFIG" for the board's event after the tosser ran.
#include <string>
#include <vector>

namespace host {

// The board opens its wall (wall.cfg) before it shows its posts.
void InstallWallHooks();

bool AsksForWallSync(const std::vector<std::string>& words);
// Takes the new messages into the post file in the working directory; what it did and every
// problem go to standard error. 0 when it ran.
int RunWallSync(const std::vector<std::string>& words);

}  // namespace host
