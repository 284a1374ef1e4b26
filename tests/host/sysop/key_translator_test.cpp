/*
 * Turns terminal keys into the bytes a PC's BIOS would give and checks them against a table. Keys
 * go one by one into KeyTranslator::Feed, which hands its bytes to a callback; EndOfBurst says
 * that no more keys belong to the ones before. An escape is ambiguous until then: it may be the
 * Esc key, the start of an Alt key or the start of a control sequence.
 */
#include "host/sysop/key_translator.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// The flag tells a character from a curses key code, since their numbers can overlap.
TerminalKey Char(uint32_t ch) {
  return {false, ch};
}
TerminalKey Code(int code) {
  return {true, static_cast<uint32_t>(code)};
}

std::vector<TerminalKey> Chars(const std::string& text) {
  std::vector<TerminalKey> keys;
  // As unsigned, a byte above 0x7F stays in the range 128 to 255 instead of becoming a huge number
  // from a negative char.
  for (unsigned char ch : text)
    keys.push_back(Char(ch));
  return keys;
}

Bytes Translate(const std::vector<TerminalKey>& keys) {
  Bytes pressed;
  KeyTranslator translator([&](uint8_t code) { pressed.push_back(code); });
  for (const TerminalKey& key : keys)
    translator.Feed(key);
  // Without this a lone Esc would still be held back and missing from the result.
  translator.EndOfBurst();
  return pressed;
}

struct Case {
  const char* name;
  std::vector<TerminalKey> keys;
  // A plain key is one byte; an extended key is two, a 0 and then its scan code, so F1 is 0, 0x3B.
  Bytes bios;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class KeyTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTranslation, GivesBiosCodes) {
  EXPECT_EQ(Translate(GetParam().keys), GetParam().bios) << GetParam().name;
}

// Some strings are split after "\x1B" because a hex escape takes in all hex digits that follow:
// "\x1Bd" would be one escape, while "\x1Bq" ends by itself. In the last case U+4E00 has no CP437
// character and gives nothing, so three keys make two bytes.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        Case{"letters", Chars("aZ1 "), {'a', 'Z', '1', ' '}},
        Case{"enter", {Char('\r'), Code(KEY_ENTER)}, {13, 13}},
        Case{"backspace", {Char(127), Char(8), Code(KEY_BACKSPACE)}, {8, 8, 8}},
        Case{"ctrl-c is a key", {Char(3)}, {3}}, Case{"lone esc after the wait", {Char(27)}, {27}},
        Case{"two escs", {Char(27), Char(27)}, {27, 27}},
        Case{"F1 F6 F7 F9 F10",
             {Code(KEY_F(1)), Code(KEY_F(6)), Code(KEY_F(7)), Code(KEY_F(9)), Code(KEY_F(10))},
             {0, 0x3B, 0, 0x40, 0, 0x41, 0, 0x43, 0, 0x44}},
        Case{"F11 F12", {Code(KEY_F(11)), Code(KEY_F(12))}, {0, 0x85, 0, 0x86}},
        Case{"cursor block",
             {Code(KEY_HOME), Code(KEY_UP), Code(KEY_PPAGE), Code(KEY_LEFT), Code(KEY_RIGHT),
              Code(KEY_END), Code(KEY_DOWN), Code(KEY_NPAGE), Code(KEY_IC), Code(KEY_DC)},
             {0, 0x47, 0, 0x48, 0, 0x49, 0, 0x4B, 0, 0x4D,
              0, 0x4F, 0, 0x50, 0, 0x51, 0, 0x52, 0, 0x53}},
        Case{"alt+d",
             Chars("\x1B"
                   "d"),
             {0, 0x20}},
        Case{"alt+shift+d",
             Chars("\x1B"
                   "D"),
             {0, 0x20}},
        Case{"alt+q alt+m alt+a alt+z",
             Chars("\x1Bq\x1Bm\x1B"
                   "a\x1Bz"),
             {0, 0x10, 0, 0x32, 0, 0x1E, 0, 0x2C}},
        Case{"alt+1 alt+0",
             Chars("\x1B"
                   "1\x1B"
                   "0"),
             {0, 0x78, 0, 0x81}},
        Case{"esc then a key without alt code", Chars("\x1B."), {27, '.'}},
        Case{"esc then a known key", {Char(27), Code(KEY_F(9))}, {27, 0, 0x43}},
        Case{"unknown csi sequence is dropped",
             Chars("\x1B[1;5y"
                   "x"),
             {'x'}},
        Case{"csi home and end with modifiers", Chars("\x1B[1;2H\x1B[F"), {0, 0x47, 0, 0x4F}},
        Case{"vt tilde keys",
             Chars("\x1B[1~\x1B[4~\x1B[17~\x1B[21~\x1B[3;5~"),
             {0, 0x47, 0, 0x4F, 0, 0x40, 0, 0x44, 0, 0x53}},
        Case{"ss3 function keys", Chars("\x1BOP\x1BOS\x1BOH"), {0, 0x3B, 0, 0x3E, 0, 0x47}},
        Case{"unfinished sequence is dropped", Chars("\x1B[12"), {}},
        Case{"unknown key codes give nothing", {Code(KEY_MOUSE), Char('k')}, {'k'}},
        Case{"unicode as cp437", {Char(0xE9), Char(0x2591), Char(0x4E00)}, {0x82, 0xB0}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // gtest takes only letters, digits and underscores in a test's name, so "alt+d" becomes
      // "alt_d". The names must stay distinct after this.
      std::string name;
      for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Looks between the keys, which Translate cannot: the escape gives nothing at first, and the
// letter then brings both bytes of Alt+D without an end of burst.
TEST(KeyTranslator, EscWaitsForTheNextKeyOfTheSameBurst) {
  Bytes pressed;
  KeyTranslator translator([&](uint8_t code) { pressed.push_back(code); });
  translator.Feed(Char(27));
  EXPECT_TRUE(pressed.empty());
  translator.Feed(Char('d'));
  EXPECT_EQ(pressed, (Bytes{0, 0x20}));
}

}  // namespace
}  // namespace host
