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
