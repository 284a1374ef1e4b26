// The manual page names the same options and settings as --help.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/door_process.h"

namespace {

bool IsOptionByte(char c) {
  return (c >= 'a' && c <= 'z') || c == '-';
}
bool IsSettingByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The word that starts at from with prefix and goes on with the bytes that belong, without a
// last byte that only joins ("--check." or "SCRIVLET_COM1_").
std::string WordAt(const std::string& text, std::size_t from, const std::string& prefix,
                   bool (*belongs)(char)) {
  std::size_t end = from + prefix.size();
  while (end < text.size() && belongs(text[end]))
    ++end;
  while (end > from + prefix.size() && (text[end - 1] == '-' || text[end - 1] == '_'))
    --end;
  return text.substr(from, end - from);
}

// Every "--option" and every SCRIVLET_ variable the text names.
std::set<std::string> OptionsAndSettings(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2))
    if (at + 2 < text.size() && text[at + 2] >= 'a' && text[at + 2] <= 'z')
      found.insert(WordAt(text, at, "--", IsOptionByte));
  for (std::size_t at = text.find("SCRIVLET_"); at != std::string::npos;
       at = text.find("SCRIVLET_", at + 1))
    found.insert(WordAt(text, at, "SCRIVLET_", IsSettingByte));
  return found;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The page as text: troff's escaped hyphens and font changes taken out.
std::string ManualText() {
  std::ifstream file(SCRIVLET_MANUAL);
  std::stringstream page;
  page << file.rdbuf();
  std::string text = Replaced(page.str(), "\\-", "-");
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"})
    text = Replaced(text, font, "");
  return text;
}

TEST(Manual, NamesTheOptionsAndSettingsOfTheHelp) {
  const std::string help = e2e::CommandOutput("'" SCRIVLET_BINARY "' --help");
  const std::set<std::string> inHelp = OptionsAndSettings(help);
  ASSERT_TRUE(inHelp.count("--check")) << help;
  EXPECT_EQ(OptionsAndSettings(ManualText()), inHelp);
}

}  // namespace
