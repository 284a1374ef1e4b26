#pragma once
// How the caller's bytes become keys, wherever the door reads a key from the caller.
#include <cstdint>
#include <optional>

// The next key from the receive ring, which holds a byte. CR LF is one Enter and an LF alone is
// Enter; the escape sequence of a cursor, function or Alt key is one ESC, as is an ESC alone.
// Nothing when the byte is no key (the LF of a CR LF).
std::optional<uint8_t> ReadCallerKey();
