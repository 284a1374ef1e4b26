/*
 * Trims and lower-cases copies of settings text; a text of blanks alone trims to an empty one.
 */
#include "door/settings_text.h"

#include <cctype>

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string LowerCase(std::string text) {
  // tolower is undefined for negative values other than EOF, so bytes above 0x7F go through
  // unsigned char.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
