/*
 * Turns a PC attribute byte into a curses pair number and attributes, and a pair number back into
 * the two colours it is defined with. StyleFor and PairColours share one numbering, 1 + background
 * * foregrounds + foreground, so a change to one needs the matching change in the other.
 */
#include "host/sysop/cell_style.h"

namespace host {

namespace {

// PC colour numbers (blue is 1, red is 4) in curses numbering (red is 1, blue is 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr short kBright = 8;

int Foregrounds(Palette palette) {
  return palette == Palette::kSixteen ? 16 : 8;
}

}  // namespace

Palette DetectPalette() {
  if (!has_colors()) return Palette::kNone;
  // Pair 0 is curses' own default, so 8 backgrounds by 16 foregrounds need pairs 1 to 128, which
  // takes a COLOR_PAIRS of 129 or more.
  return COLORS >= 16 && COLOR_PAIRS > 8 * 16 ? Palette::kSixteen : Palette::kEight;
}

void InitColourPairs(Palette palette) {
  if (palette == Palette::kNone) return;
  const short pairs = static_cast<short>(8 * Foregrounds(palette));
  for (short pair = 1; pair <= pairs; ++pair) {
    const auto [fore, back] = PairColours(pair, palette);
    init_pair(pair, fore, back);
  }
}

std::pair<short, short> PairColours(short pair, Palette palette) {
  // With sixteen colours attribute 0x1F is pair 32: index 31 gives foreground 15 and background 1,
  // bright white on blue.
  const int index = pair - 1;
  const int fore = index % Foregrounds(palette);
  const int back = index / Foregrounds(palette);
  const short bright = fore >= 8 ? kBright : 0;
  return {static_cast<short>(kCursesColour[fore & 7] + bright), kCursesColour[back & 7]};
}

CellStyle StyleFor(uint8_t attribute, Palette palette) {
  const int fore = attribute & 0x0F;
  const int back = (attribute >> 4) & 0x07;
  CellStyle style;
  if (attribute & 0x80) style.attributes |= A_BLINK;
  switch (palette) {
    case Palette::kSixteen:
      style.pair = static_cast<short>(1 + back * 16 + fore);
      break;
    case Palette::kEight:
      style.pair = static_cast<short>(1 + back * 8 + (fore & 7));
      if (fore & 8) style.attributes |= A_BOLD;
      break;
    case Palette::kNone:
      if (fore & 8) style.attributes |= A_BOLD;
      if (back != 0) style.attributes |= A_REVERSE;
      break;
  }
  return style;
}

}  // namespace host
