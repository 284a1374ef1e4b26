#pragma once
// The door layer's fatal errors: two bells and a line beginning with 0xFE on the local screen
// only, then the end of the program with exit code 0.
#include <string>

// The message without the leading "\xFE " mark, which is added here.
[[noreturn]] void DoorFatal(const std::string& message);
