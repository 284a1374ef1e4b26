/*
 * Checks how a PC text attribute becomes a curses colour pair and attributes, for terminals with
 * sixteen colours, eight or none. StyleFor picks the pair number and attributes, and PairColours
 * turns the pair back into colours, so most checks go through both and need no fixed pair numbers.
 */
#include "host/sysop/cell_style.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(CellStyle, SixteenColoursUseBrightForegroundColours) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellStyle style = StyleFor(static_cast<uint8_t>(attribute), Palette::kSixteen);
    const auto [fore, back] = PairColours(style.pair, Palette::kSixteen);
    const int pcFore = attribute & 0x0F;
    const int pcBack = (attribute >> 4) & 7;
    // The PC and curses number the colours differently: blue is 1 on the PC and 4 in curses, red
    // the reverse. Attribute 0x1E has foreground 14, so index 6 gives yellow, and bit 3 adds 8 for
    // the bright one.
    static constexpr short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    EXPECT_EQ(fore, kCurses[pcFore & 7] + (pcFore & 8)) << attribute;
    EXPECT_EQ(back, kCurses[pcBack]) << attribute;
    EXPECT_EQ((style.attributes & A_BLINK) != 0, (attribute & 0x80) != 0) << attribute;
    EXPECT_EQ(style.attributes & A_BOLD, 0u) << attribute;
  }
}

TEST(CellStyle, EightColoursShowBrightAsBold) {
  const CellStyle yellowOnBlue = StyleFor(0x1E, Palette::kEight);
  EXPECT_EQ(PairColours(yellowOnBlue.pair, Palette::kEight),
            (std::pair<short, short>{COLOR_YELLOW, COLOR_BLUE}));
  EXPECT_NE(yellowOnBlue.attributes & A_BOLD, 0u);
  // 0x16 differs from 0x1E only in the bright bit, so both share a pair and bold alone tells them
  // apart.
  const CellStyle brownOnBlue = StyleFor(0x16, Palette::kEight);
  EXPECT_EQ(brownOnBlue.pair, yellowOnBlue.pair);
  EXPECT_EQ(brownOnBlue.attributes & A_BOLD, 0u);
}

TEST(CellStyle, DistinctAttributesGetDistinctPairs) {
  EXPECT_NE(StyleFor(0x07, Palette::kSixteen).pair, StyleFor(0x0F, Palette::kSixteen).pair);
  EXPECT_NE(StyleFor(0x07, Palette::kSixteen).pair, StyleFor(0x17, Palette::kSixteen).pair);
  // Blink does not change the colours, only the attribute.
  EXPECT_EQ(StyleFor(0x9C, Palette::kSixteen).pair, StyleFor(0x1C, Palette::kSixteen).pair);
}

TEST(CellStyle, WithoutColourBackgroundsAreReverse) {
  EXPECT_EQ(StyleFor(0x70, Palette::kNone).attributes, static_cast<attr_t>(A_REVERSE));
  EXPECT_EQ(StyleFor(0x8F, Palette::kNone).attributes, static_cast<attr_t>(A_BOLD | A_BLINK));
  EXPECT_EQ(StyleFor(0x07, Palette::kNone).attributes, static_cast<attr_t>(A_NORMAL));
}

}  // namespace
}  // namespace host
