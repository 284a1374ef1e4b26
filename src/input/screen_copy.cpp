/*
 * Moves character and attribute cells between video memory and packed buffers, and repaints a
 * saved screen through the door's output. Saving and restoring touch local memory only, while the
 * replay writes rows 1-23 cell by cell, then puts back the colours and cursor noted beforehand.
 */
#include "input/screen_copy.h"

#include <cstring>
#include <string>

#include "pc/machine.h"
#include "terminal/output.h"

namespace {

constexpr int kRowBytes = 160;

int CellOffset(int column, int row) {
  // Two bytes a cell, character first: column 80 of row 2 is at 160 + 158 = 318.
  return (row - 1) * kRowBytes + (column - 1) * 2;
}

uint8_t* Video() {
  return pc::VideoMemory(session.videoSegment);
}

}  // namespace

void SaveScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
  // Rows are packed without gaps, so a full 80 by 25 rectangle takes 4000 bytes.
  const int rowBytes = (x2 - x1 + 1) * 2;
  for (int row = y1; row <= y2; ++row, buffer += rowBytes)
    std::memcpy(buffer, Video() + CellOffset(x1, row), rowBytes);
}

void RestoreScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* buffer) {
  const int rowBytes = (x2 - x1 + 1) * 2;
  for (int row = y1; row <= y2; ++row, buffer += rowBytes)
    std::memcpy(Video() + CellOffset(x1, row), buffer, rowBytes);
  // The cells were changed directly in memory, past the console's write calls, so it is told here.
  pc::Console().Touch();
}

void ReplayScreenCopy(const ScreenCopy& copy, int16_t foreColor, int16_t backColor, int16_t column,
                      int16_t row) {
  DoorSetColor(foreColor, backColor);
  DoorClearScreen();
  uint8_t lastAttr = 0;
  for (int y = 1; y <= 23; ++y) {
    // No line breaks are sent: each row of 80 characters runs on into the next. Row 23 stops at
    // 78, so that the blank written after the loop lands in column 79, short of the row's end.
    const int lastColumn = y == 23 ? 78 : 80;
    for (int x = 1; x <= lastColumn; ++x) {
      const uint8_t ch = copy[CellOffset(x, y)];
      const uint8_t attr = copy[CellOffset(x, y) + 1];
      // A colour sequence goes out only where the attribute changes, not for every cell.
      if (session.ansiEnabled && attr != lastAttr) {
        DoorWrite(AnsiColorSequence(attr));
        lastAttr = attr;
      }
      DoorWrite(std::string(1, static_cast<char>(ch)));
    }
  }
  DoorSetColor(foreColor, backColor);
  DoorWrite(" \b");
  DoorGotoXY(column, row);
  // Without ANSI the cursor stays at the end of row 23, where it cannot be sent back from: what
  // the door writes next starts on a row of its own instead of splitting at the row's end.
  if (!session.ansiEnabled) DoorWriteLn("");
}

ScreenPlace NoteScreenPlace() {
  const pc::TextScreen& screen = pc::Console();
  return {static_cast<int16_t>(screen.WhereX()), static_cast<int16_t>(screen.WhereY()),
          DoorForeColor(), DoorBackColor()};
}

void ReplayScreenCopy(const ScreenCopy& copy, const ScreenPlace& place) {
  ReplayScreenCopy(copy, place.fore, place.back, place.column, place.row);
}
