#pragma once
// Code page 437, the PC's character set, as Unicode for the sysop's terminal and messages.
#include <cstdint>
#include <string>

namespace host {

char32_t Cp437ToUnicode(uint8_t ch);
std::string Cp437ToUtf8(const std::string& text);

}  // namespace host
