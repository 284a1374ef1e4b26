/*
 * Filters typed keys for both chat modes and reads text back from saved screen cells.
 */
#include "input/chat_common.h"

#include "door/session.h"
#include "input/control_keys.h"
#include "input/screen_copy.h"

namespace {

constexpr int kRowCells = 80;

}  // namespace

std::optional<uint8_t> ChatKey(uint8_t key) {
  if (key == kDelete) return kBackspace;
  if (IsDroppedControl(key)) return std::nullopt;
  return key;
}

std::string ReadChatRows(int16_t firstRow, int16_t lastRow, int16_t lastColumn) {
  SaveScreenRect(1, firstRow, kRowCells, lastRow, session.chatRows.data());
  std::string characters;
  // A cell is two bytes, character first, and rows are saved 80 cells wide whatever lastColumn is:
  // row 1, column 0 is index 160.
  for (int row = 0; row <= lastRow - firstRow; ++row)
    for (int column = 0; column < lastColumn; ++column)
      characters.push_back(static_cast<char>(session.chatRows[(row * kRowCells + column) * 2]));
  return characters;
}
