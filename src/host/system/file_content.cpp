/*
 * Reads a file unchanged in blocks of up to 4096 bytes until fread gives nothing more, at the end
 * or on an error.
 */
#include "host/system/file_content.h"

#include <cstdio>

namespace host {

std::string FileContent(const std::string& path) {
  std::string content;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return content;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    content.append(buffer, got);
  std::fclose(file);
  return content;
}

}  // namespace host
