#include "app/title.h"

#include <array>
#include <string>

#include "terminal/output.h"

namespace {

// Strokes of upper half blocks, each run followed by its backslash shadow. The last line leaves
// room for the version within 80 columns. Every line starts with one or two blanks but the S's
// fourth, whose only stroke is at the letter's right: one on its left as well would make a 6.
constexpr std::array<const char*, 5> kLogo = {
    "  \xDF\xDF\xDF\xDF\xDF\xDF\\   \xDF\xDF\xDF\xDF\xDF\xDF\\ \xDF\xDF\xDF\xDF\xDF\xDF\xDF\\  "
    "\xDF\xDF\xDF\xDF\xDF\xDF\\ \xDF\xDF\\   \xDF\xDF\\ \xDF\xDF\\      "
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\\ \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\\",
    " \xDF\xDF\\       \xDF\xDF\\      \xDF\xDF\\   \xDF\xDF\\   \xDF\xDF\\   \xDF\xDF\\   "
    "\xDF\xDF\\ \xDF\xDF\\      \xDF\xDF\\         \xDF\xDF\\",
    "  \xDF\xDF\xDF\xDF\xDF\xDF\\  \xDF\xDF\\      \xDF\xDF\xDF\xDF\xDF\xDF\xDF\\    \xDF\xDF\\    "
    "\xDF\xDF\\ \xDF\xDF\\  \xDF\xDF\\      \xDF\xDF\xDF\xDF\xDF\\      \xDF\xDF\\",
    "       \xDF\xDF\\ \xDF\xDF\\      \xDF\xDF\\  \xDF\xDF\\    \xDF\xDF\\     "
    "\xDF\xDF\xDF\xDF\\   \xDF\xDF\\      \xDF\xDF\\         \xDF\xDF\\",
    "  \xDF\xDF\xDF\xDF\xDF\xDF\\   \xDF\xDF\xDF\xDF\xDF\xDF\\ \xDF\xDF\\   \xDF\xDF\\ "
    "\xDF\xDF\xDF\xDF\xDF\xDF\\    \xDF\xDF\\    \xDF\xDF\xDF\xDF\xDF\xDF\xDF\\ "
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\\    \xDF\xDF\\",
};

}  // namespace

void ShowTitle() {
  DoorClearScreen();
  DoorSetColor(13, 0);
  DoorWriteLn(std::string(80, '\xC4') + " ");
  DoorSetColor(9, 0);
  for (std::size_t line = 0; line + 1 < kLogo.size(); ++line)
    DoorWriteLn(kLogo[line]);
  DoorWrite(kLogo.back());
  DoorWriteLn(" v3.0");
  DoorWriteLn("");
}
