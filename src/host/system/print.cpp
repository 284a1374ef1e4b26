/*
 * Writes whole strings through stdio by their length; stdout is flushed each time, while stderr is
 * unbuffered by default.
 */
#include "host/system/print.h"

#include <cstdio>

namespace host {

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void PrintProblem(const std::string& problem) {
  PrintError("scrivlet: " + problem + "\n");
}

}  // namespace host
