#pragma once
// The caller's screen as an emulator independent of the door draws it from the bytes the door
// sent: a BBS caller's ANSI terminal of 80 x 25 cells with the PC's character set, on which a
// form feed clears the screen and ESC [2J also puts the cursor home.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct VTerm;

class CallerScreen {
 public:
  explicit CallerScreen(const std::string& received);

  // Positions are 1-based: column 1-80, row 1-25. Characters are in the PC's character set.
  uint8_t CharAt(int column, int row) const;
  // background x 16 + foreground as the PC has them: bit 3 bright, bit 7 blink.
  uint8_t AttrAt(int column, int row) const;
  // The attribute that the next character will take.
  uint8_t PenAttr() const;
  // The row's text without trailing blanks.
  std::string RowText(int row) const;
  // Where text first stands within a row, scanning from the top.
  std::optional<std::pair<int, int>> Find(const std::string& text) const;
  int CursorColumn() const;
  int CursorRow() const;

  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_;
};
