/*
 * Turns what ncurses reads into BIOS bytes for press_. Feed sends key codes to FeedKeyCode and
 * characters through a small state machine, which remembers an ESC and what followed it from one
 * call to the next. The caller must end a run of keys with EndOfBurst, or a lone ESC waits for the
 * next key. Special keys go through Extended as 0 and a scan code; the lookup functions give 0 for
 * a key they do not know, and Extended then sends nothing.
 */
#include "host/sysop/key_translator.h"

#include <curses.h>

#include "host/charset/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace {

namespace scan = pc::scan;
using pc::key::kBackspace;
using pc::key::kDelete;
using pc::key::kEnter;
using pc::key::kEscape;

// Letters in the order of their scan codes, row by row of the PC keyboard.
constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// The scan code of each row's first letter; the others follow by position, so 's' is 0x1E + 1 =
// 0x1F.
constexpr uint8_t kLetterRowStart[] = {0x10, 0x1E, 0x2C};
constexpr uint8_t kAlt1 = 0x78;  // Alt+1 .. Alt+9, then Alt+0

uint8_t FunctionKeyScanCode(int number) {
  // F1 to F10 have consecutive scan codes; F11 and F12 lie apart from them and need their own
  // lines.
  if (number >= 1 && number <= 10) return static_cast<uint8_t>(scan::kF1 + number - 1);
  if (number == 11) return scan::kF11;
  if (number == 12) return scan::kF12;
  return 0;
}

// "ESC [ n ~" keys of the VT family.
uint8_t TildeKeyScanCode(int number) {
  // The function key numbers skip 16 and 22, so each group takes off its own offset: 15 is F5, 17
  // is F6, 21 is F10 and 23 is F11.
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKeyScanCode(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKeyScanCode(number - 11);
    case 23:
    case 24:
      return FunctionKeyScanCode(number - 12);
    default:
      return 0;
  }
}

// The final letter of "ESC [ A" or "ESC O A" and their kin.
uint8_t LetterKeyScanCode(uint32_t ch) {
  switch (ch) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // P to S stand for F1 to F4: 'R' gives 2 + 1 = 3.
      return FunctionKeyScanCode(static_cast<int>(ch - 'P' + 1));
    case 'Z':
      return scan::kShiftTab;
    default:
      return 0;
  }
}

uint8_t KeyCodeScanCode(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(12)))
    return FunctionKeyScanCode(static_cast<int>(code - KEY_F0));
  switch (code) {
    case KEY_HOME:
      return scan::kHome;
    case KEY_END:
      return scan::kEnd;
    case KEY_UP:
      return scan::kUp;
    case KEY_DOWN:
      return scan::kDown;
    case KEY_LEFT:
      return scan::kLeft;
    case KEY_RIGHT:
      return scan::kRight;
    case KEY_PPAGE:
      return scan::kPageUp;
    case KEY_NPAGE:
      return scan::kPageDown;
    case KEY_IC:
      return scan::kInsert;
    case KEY_DC:
      return scan::kDelete;
    case KEY_BTAB:
      return scan::kShiftTab;
    default:
      return 0;
  }
}

}  // namespace

uint8_t AltScanCode(uint32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (int row = 0; row < 3; ++row) {
    const std::string_view letters = kLetterRows[row];
    const std::size_t at = letters.find(static_cast<char>(ch));
    // The cast above keeps only the low byte, so without the test for ch < 128 U+0161 would pass
    // for 'a'.
    if (ch < 128 && at != std::string_view::npos)
      return static_cast<uint8_t>(kLetterRowStart[row] + at);
  }
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(kAlt1 + ch - '1');
  if (ch == '0') return static_cast<uint8_t>(kAlt1 + 9);
  return 0;
}

void KeyTranslator::Extended(uint8_t scanCode) {
  if (scanCode == 0) return;
  press_(0);
  press_(scanCode);
}

void KeyTranslator::Feed(TerminalKey key) {
  if (key.isKeyCode) {
    FeedKeyCode(key.value);
    return;
  }
  switch (state_) {
    case State::kNormal:
      FeedCharacter(key.value);
      break;
    case State::kAfterEsc:
      state_ = State::kNormal;
      if (key.value == '[') {
        state_ = State::kCsi;
        parameters_.clear();
      } else if (key.value == 'O') {
        // A capital O after ESC opens a sequence, so only a small o gives Alt+O here.
        state_ = State::kSs3;
      } else if (key.value == kEscape) {
        // The first ESC was a key of its own; the second may still open a sequence.
        press_(kEscape);
        state_ = State::kAfterEsc;
      } else if (const uint8_t alt = AltScanCode(key.value)) {
        Extended(alt);
      } else {
        // The character has no Alt code, so the ESC stood alone and both are delivered, ESC first.
        press_(kEscape);
        FeedCharacter(key.value);
      }
      break;
    case State::kCsi:
      FeedCsi(key.value);
      break;
    case State::kSs3:
      state_ = State::kNormal;
      Extended(LetterKeyScanCode(key.value));
      break;
  }
}

void KeyTranslator::FeedCsi(uint32_t ch) {
  if (ch >= 0x20 && ch <= 0x3F) {
    // Bytes beyond 16 are dropped but still consumed, so that a long sequence ends at its final
    // byte and its tail does not arrive as typed characters.
    if (parameters_.size() < 16) parameters_.push_back(static_cast<char>(ch));
    return;
  }
  state_ = State::kNormal;
  if (ch == '~') {
    // The first parameter names the key; a modifier may follow after ';'.
    int number = 0;
    // "ESC [ 15;5~" stops at the ';' with 15, which is F5; the modifier is ignored. Without any
    // digit the number stays 0 and no key is sent.
    for (char digit : parameters_) {
      if (digit < '0' || digit > '9') break;
      number = number * 10 + (digit - '0');
    }
    Extended(TildeKeyScanCode(number));
  } else if (ch >= 0x40 && ch <= 0x7E) {
    Extended(LetterKeyScanCode(ch));
  }
}

void KeyTranslator::FeedKeyCode(uint32_t code) {
  // A key the terminal description knows ends any sequence that was being read by hand.
  if (state_ == State::kAfterEsc) press_(kEscape);
  state_ = State::kNormal;
  if (code == KEY_BACKSPACE) {
    press_(kBackspace);
  } else if (code == KEY_ENTER) {
    press_(kEnter);
  } else {
    Extended(KeyCodeScanCode(code));
  }
}

void KeyTranslator::FeedCharacter(uint32_t ch) {
  if (ch == kEscape) {
    state_ = State::kAfterEsc;
  } else if (ch == kDelete) {
    // Many terminals send the delete character for the Backspace key.
    press_(kBackspace);
  } else if (ch < 128) {
    press_(static_cast<uint8_t>(ch));
  } else if (const uint8_t code = UnicodeToCp437(static_cast<char32_t>(ch))) {
    press_(code);
  }
}

void KeyTranslator::EndOfBurst() {
  if (state_ == State::kAfterEsc) press_(kEscape);
  state_ = State::kNormal;
}

}  // namespace host
