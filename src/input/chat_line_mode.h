#pragma once
// Chat's line mode for a caller without ANSI: both sides type into one running text.
#include <cstdint>

// Runs line mode until the sysop presses ESC; mark is the time of day chat began, from which
// the status line is refreshed.
void RunLineMode(int32_t mark);
// Writes a key, first moving the row's last word to a new line when the row is full.
void LineChatWrap(uint8_t key);
