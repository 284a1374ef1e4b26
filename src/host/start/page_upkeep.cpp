/*
 * Checks the page path once at the start, then rewrites the page from a hook that runs when the
 * board changes. The path and the message function are kept in this file's variables, because the
 * hook is a plain function without arguments.
 */
#include "host/start/page_upkeep.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/board_hooks.h"
#include "host/start/board_page.h"
#include "host/system/file_rewrite.h"

namespace host {

namespace {

namespace fs = std::filesystem;

std::string pagePath;
std::function<void(const std::string&)> tellSysop;

void RewritePage() {
  const std::string problem = RewriteFile(pagePath, BoardPage(CurrentBoard()));
  if (!problem.empty())
    tellSysop("The board's web page " + pagePath + " was not written (" + problem +
              "); the door goes on.");
}

// What is wrong with the path for a page, or "".
std::string PathProblem(const std::string& path) {
  const std::string named = std::string(kPageVariable) + "=" + path;
  std::error_code error;
  // Looking at the last character needs a path that is not empty; ReadPageSetting turns an empty
  // one away first.
  if (path.back() == '/' || fs::is_directory(path, error))
    return named + " is a directory: name the page's file in it";
  // A bare name such as "board.html" has no parent path, so the working directory is checked
  // instead.
  const fs::path directory = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : ".";
  if (!fs::is_directory(directory, error))
    return named + ": the directory " + directory.string() + " does not exist";
  // Creating a file in a directory takes both write and search permission on it.
  if (access(directory.c_str(), W_OK | X_OK) != 0)
    return named + ": the door may not write in " + directory.string();
  return "";
}

}  // namespace

PageSetting ReadPageSetting() {
  PageSetting setting;
  const char* path = std::getenv(kPageVariable);
  if (!path) return setting;
  if (*path == '\0') {
    setting.error = std::string(kPageVariable) +
                    " is set but empty: name the file of the board's web page, or unset it";
    return setting;
  }
  setting.error = PathProblem(path);
  if (setting.error.empty()) setting.path = path;
  return setting;
}

void KeepBoardPage(const std::string& path, std::function<void(const std::string&)> tell) {
  if (path.empty()) return;
  pagePath = path;
  tellSysop = std::move(tell);
  // Set last, so that the hook finds the path and the message function in place.
  SetBoardChangedHook(RewritePage);
}

}  // namespace host
