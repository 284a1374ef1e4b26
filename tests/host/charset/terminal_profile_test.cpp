#include "host/charset/terminal_profile.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(TerminalProfile, Setting) {
  EXPECT_TRUE(ParseTerminalSetting(nullptr).understood);
  EXPECT_EQ(ParseTerminalSetting(nullptr).profile, std::nullopt);
  EXPECT_EQ(ParseTerminalSetting("ansi-bbs").profile, TerminalProfile::kAnsiBbs);
  EXPECT_EQ(ParseTerminalSetting("xterm").profile, TerminalProfile::kXterm);
  const TerminalSettingResult wrong = ParseTerminalSetting("XTERM");
  EXPECT_FALSE(wrong.understood);
  EXPECT_EQ(wrong.error, "SCRIVLET_TERMINAL=\"XTERM\" is not understood; give ansi-bbs or xterm");
}

// Unset, a UTF-8 terminal is taken for an xterm, a CP437 one for a BBS caller's; asked, the
// answer decides.
TEST(TerminalProfile, FollowsTheCharacterSetUnlessSet) {
  EXPECT_EQ(ProfileFor(std::nullopt, CharsetSetting::kCp437), TerminalProfile::kAnsiBbs);
  EXPECT_EQ(ProfileFor(std::nullopt, CharsetSetting::kUtf8), TerminalProfile::kXterm);
  EXPECT_EQ(ProfileFor(std::nullopt, CharsetSetting::kAuto), std::nullopt);
  EXPECT_EQ(ProfileFor(TerminalProfile::kAnsiBbs, CharsetSetting::kUtf8),
            TerminalProfile::kAnsiBbs);
  EXPECT_EQ(ProfileFor(TerminalProfile::kXterm, CharsetSetting::kCp437), TerminalProfile::kXterm);
}

}  // namespace
}  // namespace host
