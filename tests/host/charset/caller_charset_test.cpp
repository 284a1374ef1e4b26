/*
 * Checks the translation between a caller's terminal and the door's CP437 in both directions.
 * Typed bytes go through Utf8Decoder or CallerCharset::Decode and must come out as CP437 keys;
 * door bytes go through Encode and must come out in the caller's set. With the automatic setting
 * the order is Ask, then Decode for whatever the terminal sends, then Decide, after which utf8()
 * holds the choice. Decode appends to the string it is given, so the tests gather keys over
 * several calls in one string.
 */
#include "host/charset/caller_charset.h"

#include <gtest/gtest.h>

#include "host/charset/cp437.h"

namespace host {
namespace {

struct TypedCase {
  const char* name;
  std::string typed;
  std::string cp437;
};
void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Typing : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Utf8Typing, ArrivesInCp437) {
  Utf8Decoder decoder;
  std::string cp437;
  decoder.Decode(GetParam().typed, cp437);
  EXPECT_EQ(cp437, GetParam().cp437);
}

// The same bytes one at a time, as a slow line delivers them.
TEST_P(Utf8Typing, ArrivesInCp437ByteByByte) {
  // One decoder serves the whole loop because it has to remember an unfinished sequence between
  // calls: C3 alone gives nothing yet, and the A9 after it completes the 0x82.
  Utf8Decoder decoder;
  std::string cp437;
  for (char byte : GetParam().typed)
    decoder.Decode(std::string(1, byte), cp437);
  EXPECT_EQ(cp437, GetParam().cp437);
}

// Bad input is dropped without taking the good byte behind it: in CutShortThenAscii the C3 is
// given up when "a" arrives, and the "a" is kept. C0 AF and E0 80 AF are overlong forms of "/",
// and F4 90 80 80 is U+110000, just past the last code point. U+263A is the glyph of CP437 byte
// 0x01, which as a key would be a control. Literals are split where a letter such as "b" follows,
// or the hex escape would swallow it.
INSTANTIATE_TEST_SUITE_P(
    CallerCharset, Utf8Typing,
    ::testing::Values(TypedCase{"Ascii", "Hi\r\x1B[A", "Hi\r\x1B[A"},
                      TypedCase{"Accents", "\xC3\xA9\xC3\xA8\xC3\xBC", "\x82\x8A\x81"},
                      TypedCase{"ThreeBytes", "\xE2\x94\x80\xE2\x96\x80", "\xC4\xDF"},
                      TypedCase{"NoCp437Glyph",
                                "a\xE2\x82\xAC"
                                "b",
                                "ab"},
                      TypedCase{"FourBytesHaveNone",
                                "a\xF0\x9F\x98\x80"
                                "b",
                                "ab"},
                      TypedCase{"GlyphOfAControlIsDropped",
                                "\xE2\x98\xBA"
                                "x",
                                "x"},
                      TypedCase{"Overlong",
                                "\xC0\xAF\xE0\x80\xAF"
                                "x",
                                "x"},
                      TypedCase{"CutShortThenAscii",
                                "\xC3"
                                "a\xE2\x94"
                                "b",
                                "ab"},
                      TypedCase{"StrayContinuation",
                                "\x80\xBF"
                                "c",
                                "c"},
                      TypedCase{"InvalidLeads",
                                "\xF8\xFF\xFE"
                                "d",
                                "d"},
                      TypedCase{"BeyondUnicode",
                                "\xF4\x90\x80\x80"
                                "e",
                                "e"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerCharset, Utf8SendsEveryHighByteAsItsGlyphAndLowBytesAsTheyAre) {
  CallerCharset charset(CharsetSetting::kUtf8);
  for (int byte = 0; byte < 256; ++byte) {
    char out[CallerCharset::kLongestEncoding];
    // Encode fills the buffer and returns the length without relying on a terminator, which
    // matters for byte 0. Both arguments are evaluated before the constructor reads the buffer.
    const std::string sent(out, charset.Encode(static_cast<uint8_t>(byte), out));
    // Bytes below 0x80 must stay single bytes, so that Escape, CR and the other controls still
    // work as controls at the terminal.
    const std::string expected = byte < 0x80 ? std::string(1, static_cast<char>(byte))
                                             : Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(sent, expected) << byte;
  }
}

TEST(CallerCharset, Cp437SendsAndTakesBytesAsTheyAre) {
  CallerCharset charset(CharsetSetting::kCp437);
  char out[CallerCharset::kLongestEncoding];
  // An assertion, since the next line reads the buffer and needs the one byte to have been
  // written.
  ASSERT_EQ(charset.Encode(0xDF, out), 1u);
  EXPECT_EQ(out[0], '\xDF');
  std::string keys;
  // As UTF-8, C3 A9 would be one letter; here it stays two keys. The cursor report passes through
  // as well, because no question was asked.
  charset.Decode("\xC3\xA9\x1B[1;1R", keys);
  EXPECT_EQ(keys, "\xC3\xA9\x1B[1;1R");
  EXPECT_FALSE(charset.WantsToAsk());
}

struct AnswerCase {
  const char* name;
  std::vector<std::string> chunks;  // what the caller sends after the question, read by read
  bool utf8;
  std::string keys;  // what reaches the door
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class AutoAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AutoAnswers, PickTheSetAndNeverReachTheDoor) {
  CallerCharset charset(CharsetSetting::kAuto);
  ASSERT_TRUE(charset.WantsToAsk());
  const std::string question = charset.Ask();
  // The question starts and ends with a request for the cursor position, four bytes long, so the
  // two reports tell how far the text between them moved the cursor.
  EXPECT_EQ(question.find("\x1B[6n"), 0u);
  EXPECT_EQ(question.rfind("\x1B[6n"), question.size() - 4);
  EXPECT_FALSE(charset.WantsToAsk());
  std::string keys;
  for (const std::string& chunk : GetParam().chunks)
    charset.Decode(chunk, keys);
  // Decide settles the matter even if the reports are absent or incomplete; the set is then CP437.
  charset.Decide();
  EXPECT_EQ(charset.utf8(), GetParam().utf8);
  EXPECT_EQ(keys, GetParam().keys);
}

// One column of movement means UTF-8 (10 to 11), two mean CP437 (10 to 12). Reports on different
// rows cannot be compared and count as no UTF-8. A report cut by a read is held until its rest
// comes, while sequences that only begin like one, such as the one ending in "x", reach the keys
// unchanged and in order.
INSTANTIATE_TEST_SUITE_P(
    CallerCharset, AutoAnswers,
    ::testing::Values(AnswerCase{"OneColumnIsUtf8", {"\x1B[5;10R\x1B[5;11R"}, true, ""},
                      AnswerCase{"TwoColumnsAreCp437", {"\x1B[5;10R\x1B[5;12R"}, false, ""},
                      AnswerCase{"NoAnswer", {}, false, ""},
                      AnswerCase{"OneAnswerOnly", {"\x1B[1;1R"}, false, ""},
                      AnswerCase{"OtherRow", {"\x1B[1;80R\x1B[2;1R"}, false, ""},
                      AnswerCase{"SplitOverReads", {"\x1B", "[1;1", "R\x1B[1;", "2R"}, true, ""},
                      AnswerCase{"KeysAroundTheAnswers", {"y\x1B[1;1Rn\x1B[1;2Rq"}, true, "ynq"},
                      AnswerCase{"EscapeKeysThatAreNoAnswer",
                                 {"\x1B\x1B[A\x1B[1;1R\x1B[12x\x1B[1;2R"},
                                 true,
                                 "\x1B\x1B[A\x1B[12x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerCharset, LateAnswerAfterTheDecisionIsTakenOutToo) {
  CallerCharset charset(CharsetSetting::kAuto);
  charset.Ask();
  charset.Decide();
  std::string keys;
  // Both reports are still due after Decide, so a slow terminal's answer does not turn up as
  // keystrokes.
  charset.Decode("\x1B[1;1R\x1B[1;3Rok", keys);
  EXPECT_EQ(keys, "ok");
  // After the decision a lone Escape is a key at once.
  charset.Decode("\x1B", keys);
  EXPECT_EQ(keys, "ok\x1B");
}

TEST(CallerCharset, AnswersAreOnlyTakenOutWhileDue) {
  CallerCharset charset(CharsetSetting::kAuto);
  charset.Ask();
  std::string keys;
  // One question makes two reports due; the third has the same form but is passed on as input.
  charset.Decode("\x1B[1;1R\x1B[1;2R\x1B[3;4R", keys);
  EXPECT_EQ(keys, "\x1B[3;4R");
}

TEST(CallerCharset, Setting) {
  EXPECT_EQ(ParseCharsetSetting(nullptr).setting, CharsetSetting::kCp437);
  EXPECT_EQ(ParseCharsetSetting("cp437").setting, CharsetSetting::kCp437);
  EXPECT_EQ(ParseCharsetSetting("utf8").setting, CharsetSetting::kUtf8);
  EXPECT_EQ(ParseCharsetSetting("auto").setting, CharsetSetting::kAuto);
  const CharsetSettingResult wrong = ParseCharsetSetting("UTF-8");
  // A value that is not understood leaves the setting empty, so the error has to be looked at
  // before the setting is used. Names match exactly, and an unset variable (null) means CP437.
  EXPECT_FALSE(wrong.setting);
  EXPECT_EQ(wrong.error, "SCRIVLET_CHARSET=\"UTF-8\" is not understood; give utf8, cp437 or auto");
}

}  // namespace
}  // namespace host
