// The emulator against its first form, kept in reference_ansi_emulator.h: after every byte of
// corner cases and of random streams both screens, cursors, attributes and states are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/door_test.h"
#include "support/text_windows.h"
#include "terminal/ansi_emulator.h"
#include "terminal/reference_ansi_emulator.h"

namespace {

class AnsiReferenceTest : public DoorTest {
 protected:
  AnsiReferenceTest() {
    machine.screen.Window(1, 1, 80, 23);
    referenceScreen.Window(1, 1, 80, 23);
  }

  // Feeds both emulators and stops at the first byte after which they differ.
  void FeedBoth(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto ch = static_cast<uint8_t>(bytes[i]);
      AnsiPutChar(ch);
      reference.PutChar(ch);
      ExpectSameState();
      if (HasFailure()) {
        ADD_FAILURE() << "after byte " << i << " (0x" << std::hex << int{ch} << ")";
        return;
      }
    }
  }

  void ExpectSameState() {
    const pc::TextScreen& screen = machine.screen;
    EXPECT_TRUE(std::equal(screen.memory(), screen.memory() + pc::TextScreen::kBytes,
                           referenceScreen.memory()));
    EXPECT_EQ(screen.cursorColumn(), referenceScreen.cursorColumn());
    EXPECT_EQ(screen.cursorRow(), referenceScreen.cursorRow());
    EXPECT_EQ(screen.localAttr, referenceScreen.localAttr);
    EXPECT_EQ(screen.bells(), referenceScreen.bells());
    EXPECT_EQ(screen.version(), referenceScreen.version()) << "the same screen operations";
    EXPECT_EQ(ansi.length, static_cast<int>(reference.sequence.size()));
    EXPECT_EQ(ansi.savedRow, reference.savedRow);
    EXPECT_EQ(ansi.savedCol, reference.savedCol);
  }

  pc::TextScreen referenceScreen;
  ReferenceAnsiEmulator reference{referenceScreen};
};

struct StreamCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const StreamCase& stream, std::ostream* out) {
  *out << stream.name;
}

class AnsiCornerTest : public AnsiReferenceTest,
                       public ::testing::WithParamInterface<StreamCase> {};

TEST_P(AnsiCornerTest, ActsAsTheReference) {
  FeedBoth("some text\r\n\x1B[5;5H");
  FeedBoth(GetParam().bytes);
}

const std::string kEsc = "\x1B[";

INSTANTIATE_TEST_SUITE_P(
    Sequences, AnsiCornerTest,
    ::testing::Values(
        StreamCase{"RowWithoutColumn", kEsc + "10;H" + kEsc + "10;;4H" + kEsc + "7;0H"},
        StreamCase{"RowAndColumnWithMoreFields", kEsc + "3;4;5H" + kEsc + "12;9;F"},
        StreamCase{"DigitsWrapAt16Bits",
                   kEsc + "65536;65538H" + kEsc + "65537B" + kEsc + "65535A" + kEsc + "131074J"},
        StreamCase{"MovesPastEveryEdge", kEsc + "200C" + kEsc + "255D" + kEsc + "32768A" + kEsc +
                                             "1A" + kEsc + "30B" + kEsc + "0D"},
        StreamCase{"SgrWithEmptyFields", kEsc + "1;;5m" + kEsc + "5;;m" + kEsc + "1;m" + kEsc +
                                             "0;;;;;44;;;33m" + kEsc + "65566m"},
        StreamCase{"CutAt255Bytes", kEsc + std::string(253, '1') + "2H" + kEsc +
                                        std::string(252, ';') + "2m" + kEsc +
                                        std::string(400, ';') + "5m"},
        StreamCase{"LastByteBeforeTheCut", kEsc + "1" + std::string(251, ';') + "5;31m" + kEsc +
                                               "0" + std::string(250, '0') + "5;1m"},
        StreamCase{"EveryFieldAField", kEsc + "0" + std::string(252, ';') + "m"},
        StreamCase{"SaveRestoreAndDropped", kEsc + "s" + kEsc + "3;3H" + kEsc + "u" + kEsc + "5s" +
                                                kEsc + "9u" + kEsc + "K" + kEsc + "0K"},
        StreamCase{"EscapesInsideSequences",
                   "\x1B\x1B\x1B[1m\x1B[5\x1B[31m\x1B[;5H\x1B\x1B[\x1B[3\r\x1B\n"},
        StreamCase{"ControlBytes",
                   "a\tb\x08\x7F\x7F\x7F\x0C\x07\x00x\x1B\x08\x1B\t\x1B\x0C"
                   "\x1B\x07 \t\t\t\t\t\t\t\t\t\t"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// A stream in which sequences, their parameters and their final bytes are frequent, and
// parameter runs now and then reach the cut.
std::string RandomStream(unsigned seed, std::size_t length) {
  static const std::string kBytes =
      "\x1B\x1B\x1B\x1B[[[[0123456789;;;;HFABCDJmsuKfn\r\n\x08\x7F\t\x0C\x07 az\xB0\xCD";
  std::mt19937 random(seed);
  std::string stream;
  while (stream.size() < length) {
    if (random() % 64 == 0) {
      stream += "\x1B[" + std::to_string(random() % 10);
      for (std::size_t i = 250 + random() % 10; i > 0; --i)
        stream += random() % 4 == 0 ? ';' : static_cast<char>('0' + random() % 10);
    }
    stream += kBytes[random() % kBytes.size()];
  }
  return stream;
}

TEST_F(AnsiReferenceTest, RandomStreamsActAsTheReference) {
  for (unsigned seed = 1; seed <= 8 && !HasFailure(); ++seed)
    FeedBoth(RandomStream(seed, 20000));
}

// Texts given whole, as the output path gives them, so that glyphs and parameters are taken a
// run at a time: runs that reach the window's right edge and bottom line, and runs cut by the
// end of a text.
class AnsiTextTest : public AnsiReferenceTest, public ::testing::WithParamInterface<TextWindow> {
 protected:
  AnsiTextTest() {
    const TextWindow& w = GetParam();
    machine.screen.Window(w.left, w.top, w.right, w.bottom);
    referenceScreen.Window(w.left, w.top, w.right, w.bottom);
  }

  // Gives the bytes to AnsiPutText in pieces of 1 to maxPiece bytes, and each byte to the
  // reference; stops at the first piece after which they differ.
  void FeedBothInPieces(const std::string& bytes, std::size_t maxPiece) {
    std::mt19937 random(static_cast<unsigned>(maxPiece));
    for (std::size_t at = 0; at < bytes.size() && !HasFailure();) {
      const std::string piece = bytes.substr(at, 1 + random() % maxPiece);
      AnsiPutText(piece);
      for (unsigned char ch : piece)
        reference.PutChar(ch);
      ExpectSameState();
      if (HasFailure()) ADD_FAILURE() << "after the piece at byte " << at;
      at += piece.size();
    }
  }
};

std::string Glyphs(std::size_t count) {
  static const std::string kCycle = "abcdefghijklm \xB0\xDB\xFF!~";
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += kCycle[i % kCycle.size()];
  return text;
}

// Runs that end on the right edge, wrap past it, scroll past the bottom line, fill the window
// more than once, and are cut by DEL, a lone ESC and control codes.
std::string TextAtTheEdges(int width, int height) {
  const auto at = [](int row, int column) {
    return "\x1B[" + std::to_string(row) + ";" + std::to_string(std::max(column, 1)) + "H";
  };
  return at(1, width - 4) + Glyphs(5) + "x" + at(height, width - 4) + Glyphs(5) + "y" +
         at(height, width - 2) + Glyphs(2 * width + 7) + at(1, 1) + Glyphs(2 * width * height + 3) +
         "\x7F" + Glyphs(4) + "\x1B" + Glyphs(3) + "\r\n\t" + Glyphs(width) + "\b\x07" +
         Glyphs(width + 1) + "\x0C" + Glyphs(1);
}

// Random bytes between long runs of glyphs.
std::string TextHeavyStream(unsigned seed) {
  std::mt19937 random(seed);
  std::string stream;
  for (int part = 0; part < 200; ++part)
    stream += RandomStream(random(), 40) + Glyphs(random() % 200);
  return stream;
}

TEST_P(AnsiTextTest, TextsActAsTheReference) {
  const std::string edges = TextAtTheEdges(GetParam().Width(), GetParam().Height());
  FeedBothInPieces(edges, edges.size());
  FeedBothInPieces(edges, 7);
  for (unsigned seed = 1; seed <= 4 && !HasFailure(); ++seed)
    FeedBothInPieces(TextHeavyStream(seed), 300);
}

INSTANTIATE_TEST_SUITE_P(Windows, AnsiTextTest, TextWindows(), TextWindowName);

}  // namespace
