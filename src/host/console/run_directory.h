#pragma once
// Where running doors keep their console sockets: $SCRIVLET_RUN_DIR, else
// $XDG_RUNTIME_DIR/scrivlet, else /tmp/scrivlet-<uid>. Only a directory of the door's own user
// that nobody else may enter is used, so no other user can reach or plant a socket there.
#include <string>
#include <vector>

namespace console {

std::string RunDirectoryPath();
// Creates the directory (0700) when it is missing; the text of what is wrong otherwise, empty
// when it is fit for sockets.
std::string PrepareRunDirectory(const std::string& path);
// The same without creating it.
std::string CheckRunDirectory(const std::string& path);
// The same for the sysop's console tools, which root may use on any user's run directory.
std::string CheckRunDirectoryForConsoles(const std::string& path);
// A console socket's name: "node" and digits, then maybe "-" and digits.
bool IsSocketName(const std::string& name);
// The names of console sockets in the directory ("node1", "node1-4711"), sorted by node.
std::vector<std::string> ConsoleSocketNames(const std::string& path);

}  // namespace console
