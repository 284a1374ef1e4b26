#pragma once
// What both chat modes share: how a typed key is taken, and reading rows back from the local
// screen, which is the record of what both sides see.
#include <cstdint>
#include <optional>
#include <string>

// DEL erases like BS; any other control key but CR and BS is not written, so that no key can
// clear, move or scroll the screens, ring a bell or put the column counts out of step. Nothing
// then is the result.
std::optional<uint8_t> ChatKey(uint8_t key);
// Copies screen rows firstRow-lastRow into chatRows (at most four) and gives the characters of
// columns 1-lastColumn of each, row after row.
std::string ReadChatRows(int16_t firstRow, int16_t lastRow, int16_t lastColumn);
