#pragma once
// How often a part stands in a text, for tests that count what a door sent.
#include <string>

// Overlaps included.
inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}
