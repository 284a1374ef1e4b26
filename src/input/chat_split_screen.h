#pragma once
// Chat's split screen: the sysop types in rows 1-10, the caller in rows 12-21, each half with
// its own colour, word wrap and scrolling. Needs ansiEnabled for its positions and colours.
#include <cstdint>
#include <string>

// Draws the split screen and runs it until the sysop presses ESC.
void RunSplitScreen();
// The word wrap of a full row (the cursor just right of column 79): erases the row's last word
// from the screen and gives it, followed by key, as the tail for the next row; line keeps the
// characters before it.
void ChatWrapWord(std::string& line, std::string& tail, uint8_t key);
// Scrolls one half, keeping its last four rows as its first four; colour 15 is the sysop's half.
void ChatScrollHalf(int16_t colour);
