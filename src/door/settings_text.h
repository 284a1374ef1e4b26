#pragma once
// The words of a "key = value" settings file (wall.cfg, the door server's settings): blanks,
// tabs and CRs around them do not count, nor does the case of a key.
#include <string>

// Without the blanks, tabs and CRs at both ends.
std::string Trimmed(const std::string& text);
// A copy with the letters A to Z in small letters; every other byte unchanged.
std::string LowerCase(std::string text);
