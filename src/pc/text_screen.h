#pragma once
// The 80x25 colour text screen: its video memory and the console's own operations on it (text
// window, current attribute, cursor, writing with BEL/BS/CR/LF, wrap and scroll, clearing).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kBytes = kColumns * kRows * 2;

  TextScreen() { Reset(); }
  void Reset();

  // Video memory: cell (column x, row y), from 1, at (y - 1) * 160 + (x - 1) * 2.
  uint8_t* memory() { return memory_.data(); }
  const uint8_t* memory() const { return memory_.data(); }
  uint8_t CharAt(int column, int row) const { return memory_[Offset(column, row)]; }
  uint8_t AttrAt(int column, int row) const { return memory_[Offset(column, row) + 1]; }
  // The characters of a screen row, without trailing blanks.
  std::string RowText(int row) const;

  // Console operations. Positions are 1-based and relative to the window.
  void Window(int x1, int y1, int x2, int y2);
  int WhereX() const { return cursorX_ - windowX1_ + 1; }
  int WhereY() const { return cursorY_ - windowY1_ + 1; }
  void GotoXY(int x, int y);  // a target outside the window is ignored
  void ClrScr();
  void ClrEol();
  // Inline for the glyphs, which are most of what the door writes.
  void Write(uint8_t ch) {
    if (ch < 0x20) return WriteControl(ch);
    Put(ch);
    Touch();
  }
  void Write(const std::string& text) {
    for (unsigned char ch : text)
      Write(ch);
  }
  // The same as Write for each character, for text with no control code in it: a row's share at
  // a time, straight into the cells.
  void WriteGlyphs(std::string_view glyphs);
  // Stores the characters straight into video memory from a window position on, in localAttr,
  // cut at the window's right edge: no control codes, no wrap, no scroll, the cursor stays.
  void Poke(int x, int y, const std::string& text);

  // Absolute cursor position on the screen, for the host's drawing.
  int cursorColumn() const { return cursorX_; }
  int cursorRow() const { return cursorY_; }
  int windowTop() const { return windowY1_; }
  int windowBottom() const { return windowY2_; }
  int bells() const { return bells_; }
  // Bumped on every change of memory or cursor, so a drawer can skip idle frames.
  uint64_t version() const { return version_; }
  void Touch() { ++version_; }

  uint8_t localAttr = 7;  // the console's current text attribute
  bool snowCheck = true;  // wait for the retrace on CGA; the door switches it off

 private:
  static int Offset(int column, int row) { return (row - 1) * kColumns * 2 + (column - 1) * 2; }
  void Put(uint8_t ch) {
    const uint8_t attr = localAttr;  // read before the stores, which may alias it
    uint8_t* cell = &memory_[Offset(cursorX_, cursorY_)];
    cell[0] = ch;
    cell[1] = attr;
    Advance(1);
  }
  // Moves the cursor right past cells just written, which end at the right edge at most: there
  // it wraps to the next line.
  void Advance(int columns) {
    cursorX_ += columns;
    if (cursorX_ > windowX2_) {
      cursorX_ = windowX1_;
      LineFeed();
    }
  }
  void WriteControl(uint8_t ch);
  void LineFeed();
  void ScrollUp();
  void FillRow(int row, int fromColumn, int toColumn);

  std::array<uint8_t, kBytes> memory_{};
  int windowX1_ = 1, windowY1_ = 1, windowX2_ = kColumns, windowY2_ = kRows;
  int cursorX_ = 1, cursorY_ = 1;
  int bells_ = 0;
  uint64_t version_ = 0;
};

}  // namespace pc
