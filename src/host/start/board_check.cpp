#include "host/start/board_check.h"

#include <filesystem>

#include "app/post_file.h"
#include "pc/dos_files.h"

namespace host {

namespace {

bool IsThere(const char* dosName) {
  std::error_code error;
  return std::filesystem::exists(pc::ResolveDosPath(dosName), error);
}

}  // namespace

BoardCheck ReadBoardFiles() {
  BoardCheck check;
  check.settingsFound = IsThere(kSettingsFileName);
  LoadSettings();
  check.settings = settings;
  check.postFileFound = IsThere(kPostFileName);
  int posts = 0;
  if (ReadStoredPosts([&posts](const Post&) { ++posts; })) check.posts = posts;
  check.takesPosts = PostFileTakesPosts();
  return check;
}

std::string PostFileSummary(const BoardCheck& check) {
  const std::string name = kPostFileName;
  if (check.posts) return std::to_string(*check.posts) + " in " + name;
  if (!check.postFileFound) return "none, no " + name + " yet (the first post makes it)";
  return name + " does not open for reading: the board shows none";
}

}  // namespace host
