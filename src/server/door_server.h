#pragma once
// `scrivlet --serve`: listens for RLogin callers and starts a door for each on the lowest free
// node. One loop and the host's one wait serve every caller, so none can hold up another: a
// caller's handshake is read before they get a node (a stalled one holds none), and a door is
// watched through its pidfd and its standard error.
#include <string>
#include <vector>

namespace server {

// words as main gets them, "--serve" first; the exit code.
int RunDoorServer(const std::vector<std::string>& words);

}  // namespace server
