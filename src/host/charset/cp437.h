#pragma once
// Code page 437, the PC's character set, as Unicode for the sysop's terminal and messages.
#include <cstdint>
#include <string>

namespace host {

char32_t Cp437ToUnicode(uint8_t ch);
// Characters of the Basic Multilingual Plane, as the PC's glyphs are.
void AppendUtf8(std::string& out, char32_t code);
std::string Cp437ToUtf8(const std::string& text);
// The CP437 code of a character typed on the sysop's terminal; 0 when the PC has no such glyph.
uint8_t UnicodeToCp437(char32_t code);

}  // namespace host
