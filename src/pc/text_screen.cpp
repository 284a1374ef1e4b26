/*
 * Keeps the screen as pairs of character and attribute bytes and does all writing, clearing and
 * scrolling inside the current window. Window and cursor are stored as absolute positions from 1,
 * and window-relative arguments are converted on entry. A written cell moves the cursor through
 * Advance, which at the right edge calls LineFeed, which on the bottom row calls ScrollUp. These
 * inner steps and FillRow do not bump the version; the public operation that uses them does.
 */
#include "pc/text_screen.h"

#include <algorithm>
#include <cstring>

namespace pc {

void TextScreen::Reset() {
  for (int i = 0; i < kBytes; i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 7;
  }
  windowX1_ = windowY1_ = 1;
  windowX2_ = kColumns;
  windowY2_ = kRows;
  cursorX_ = cursorY_ = 1;
  localAttr = 7;
  snowCheck = true;
  bells_ = 0;
  // The version counts on instead of starting again, so a drawer that remembers an older number
  // still sees the change.
  Touch();
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text.push_back(static_cast<char>(CharAt(column, row)));
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  // A window that does not fit is ignored as a whole. An accepted one takes the cursor to its top
  // left corner, as the old position may lie outside it.
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > kRows || x1 > x2 || y1 > y2) return;
  windowX1_ = x1;
  windowY1_ = y1;
  windowX2_ = x2;
  windowY2_ = y2;
  cursorX_ = x1;
  cursorY_ = y1;
  Touch();
}

void TextScreen::GotoXY(int x, int y) {
  // In a window that starts at column 11, x = 5 is screen column 15.
  const int column = windowX1_ + x - 1;
  const int row = windowY1_ + y - 1;
  if (x < 1 || y < 1 || column > windowX2_ || row > windowY2_) return;
  cursorX_ = column;
  cursorY_ = row;
  Touch();
}

void TextScreen::FillRow(int row, int fromColumn, int toColumn) {
  // A whole row of blanks, its length known to the compiler, is filled many cells at a time;
  // the cells wanted are copied from it at once.
  std::array<uint8_t, kColumns * 2> blanks;
  for (std::size_t at = 0; at < blanks.size(); at += 2) {
    blanks[at] = ' ';
    blanks[at + 1] = localAttr;
  }
  // Both ends are included: columns 78 to 80 are 3 cells, 6 bytes. A reversed range would wrap to
  // a huge count here, so the copy below depends on its check.
  const auto cells = static_cast<std::size_t>(toColumn - fromColumn + 1);
  if (toColumn >= fromColumn)
    std::memcpy(&memory_[Offset(fromColumn, row)], blanks.data(), cells * 2);
}

void TextScreen::ClrScr() {
  for (int row = windowY1_; row <= windowY2_; ++row)
    FillRow(row, windowX1_, windowX2_);
  cursorX_ = windowX1_;
  cursorY_ = windowY1_;
  Touch();
}

void TextScreen::ClrEol() {
  FillRow(cursorY_, cursorX_, windowX2_);
  Touch();
}

void TextScreen::Poke(int x, int y, const std::string& text) {
  const int row = windowY1_ + y - 1;
  // An x past the right edge needs no test here, since the loop below then stores nothing.
  if (x < 1 || y < 1 || row > windowY2_) return;
  int column = windowX1_ + x - 1;
  for (std::size_t i = 0; i < text.size() && column <= windowX2_; ++i, ++column) {
    memory_[Offset(column, row)] = static_cast<uint8_t>(text[i]);
    memory_[Offset(column, row) + 1] = localAttr;
  }
  Touch();
}

void TextScreen::WriteGlyphs(std::string_view glyphs) {
  version_ += glyphs.size();  // as many changes as Write would count
  while (!glyphs.empty()) {
    // The room left in the row counts the cursor's own cell: at column 78 of 80 it is 3, so ten
    // glyphs go as 3 and 7. It is at least 1 because the cursor never rests past the edge, so the
    // loop always moves on.
    const auto count = std::min<std::size_t>(glyphs.size(), windowX2_ - cursorX_ + 1);
    const uint8_t attr = localAttr;
    uint8_t* cell = &memory_[Offset(cursorX_, cursorY_)];
    for (std::size_t i = 0; i < count; ++i, cell += 2) {
      cell[0] = static_cast<uint8_t>(glyphs[i]);
      cell[1] = attr;
    }
    glyphs.remove_prefix(count);
    Advance(static_cast<int>(count));
  }
}

void TextScreen::ScrollUp() {
  const int width = (windowX2_ - windowX1_ + 1) * 2;
  if (width == kColumns * 2) {  // the window's rows lie end to end: one move
    const int rows = windowY2_ - windowY1_;
    // Source and target overlap by all but one row, which memmove allows and memcpy does not. A
    // window of one row moves nothing and is only cleared.
    std::memmove(&memory_[Offset(1, windowY1_)], &memory_[Offset(1, windowY1_ + 1)], rows * width);
  } else {
    // From the top down, so that each row is copied before it is overwritten.
    for (int row = windowY1_; row < windowY2_; ++row)
      std::memmove(&memory_[Offset(windowX1_, row)], &memory_[Offset(windowX1_, row + 1)], width);
  }
  FillRow(windowY2_, windowX1_, windowX2_);
}

void TextScreen::LineFeed() {
  if (cursorY_ < windowY2_)
    ++cursorY_;
  else
    ScrollUp();
}

void TextScreen::WriteControl(uint8_t ch) {
  switch (ch) {
    case 7:
      ++bells_;
      break;
    case 8:
      // Backspace only moves, erasing nothing, and stops at the window's left edge.
      if (cursorX_ > windowX1_) --cursorX_;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      cursorX_ = windowX1_;
      break;
    default:
      // The other codes below 0x20 have glyphs of their own and are drawn like any character.
      Put(ch);
  }
  Touch();
}

}  // namespace pc
