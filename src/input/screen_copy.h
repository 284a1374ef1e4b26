#pragma once
// Copies of rectangles of the local video memory, and painting a whole-screen copy back on both
// screens through the output path.
#include <cstdint>

#include "door/session.h"

// Screen coordinates from 1, bounds included; the buffer holds the cells row after row.
void SaveScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void RestoreScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* buffer);
void ReplayScreenCopy(const ScreenCopy& copy, int16_t foreColor, int16_t backColor, int16_t column,
                      int16_t row);

// The local cursor and the door's colours, noted before chat or the shell takes the screen over.
struct ScreenPlace {
  int16_t column;
  int16_t row;
  int16_t fore;
  int16_t back;
};
ScreenPlace NoteScreenPlace();
// ReplayScreenCopy back to the noted colours and cursor.
void ReplayScreenCopy(const ScreenCopy& copy, const ScreenPlace& place);
