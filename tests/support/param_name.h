#pragma once
// Readable names for parameterised tests made from their texts: letters and digits as they are,
// other characters spelled out, so that each case's name says which text it tried.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

inline std::string ParamName(std::string_view text) {
  static const std::map<char, const char*> kSpelled = {
      {' ', "Blank"}, {'\t', "Tab"},   {'\r', "Cr"},        {'\n', "Lf"},   {'-', "Minus"},
      {'+', "Plus"},  {'$', "Dollar"}, {'.', "Dot"},        {':', "Colon"}, {'/', "Slash"},
      {'[', "Open"},  {']', "Close"},  {'\\', "Backslash"}, {'_', "Under"}};
  if (text.empty()) return "Empty";
  std::string name;
  for (char ch : text) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += ch;
    } else if (const auto spelled = kSpelled.find(ch); spelled != kSpelled.end()) {
      name += spelled->second;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned char>(ch));
      name += hex;
    }
  }
  return name;
}
