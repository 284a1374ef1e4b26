#pragma once
// A PC text attribute as ncurses shows it: foreground 0-15, background 0-7 and blink. With 16
// colours bright foregrounds are colours 8-15; with 8 they are bold; without colour only bold,
// reverse for a background and blink are left.
#include <curses.h>

#include <cstdint>
#include <utility>

namespace host {

enum class Palette { kNone, kEight, kSixteen };

struct CellStyle {
  short pair = 0;
  attr_t attributes = A_NORMAL;
};

// After start_color(): what the terminal can show.
Palette DetectPalette();
// Defines every colour pair StyleFor may give.
void InitColourPairs(Palette palette);
CellStyle StyleFor(uint8_t attribute, Palette palette);
// The curses foreground and background colours of a pair as InitColourPairs defines it.
std::pair<short, short> PairColours(short pair, Palette palette);

}  // namespace host
