// The manual page names the same options and settings as --help.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "e2e/door_process.h"

namespace {

std::set<std::string> OptionsAndSettings(const std::string& text) {
  static const std::regex word(R"(--[a-z][a-z-]*|SCRIVLET_[A-Z0-9_]*[A-Z0-9])");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it)
    found.insert(it->str());
  return found;
}

// The page as text: troff's escaped hyphens and font changes taken out.
std::string ManualText() {
  std::ifstream file(SCRIVLET_MANUAL);
  std::stringstream page;
  page << file.rdbuf();
  std::string text = std::regex_replace(page.str(), std::regex(R"(\\-)"), "-");
  return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

TEST(Manual, NamesTheOptionsAndSettingsOfTheHelp) {
  const std::string help = e2e::CommandOutput("'" SCRIVLET_BINARY "' --help");
  const std::set<std::string> inHelp = OptionsAndSettings(help);
  ASSERT_TRUE(inHelp.count("--check")) << help;
  EXPECT_EQ(OptionsAndSettings(ManualText()), inHelp);
}

}  // namespace
