/*
 * Checks TextFile, which reads and writes DOS text files line by line, and TextToNumber, which
 * converts a text already in memory. A failed step on a tested file holds an error number until
 * TakeIoResult returns and clears it; on an unchecked file the same failure ends the program with
 * that number. The held error is shared by all files, so the tests take it before the next step
 * that has to work.
 */
#include "door/text_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include "support/door_test.h"
#include "support/param_name.h"

namespace {

class TextFileTest : public DoorTest {
 protected:
  // Opens a file of the content as a tested file; the caller reads from it.
  TextFile& Open(const std::string& content) {
    WriteFile("test.txt", content);
    file_.OpenRead();
    EXPECT_EQ(TakeIoResult(), 0);
    return file_;
  }
  // Tested, so a failure leaves a number for TakeIoResult and the test goes on.
  TextFile file_{"test.txt", IoCheck::kTested};
};

struct TextCase {
  const char* name;
  std::string content;
  // Empty texts at the end of a list are reads past the end of the file, which give "" and no
  // error.
  std::vector<std::string> texts;  // successive text steps
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class TextSteps : public TextFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextSteps, ReadLineByLine) {
  TextFile& file = Open(GetParam().content);
  const std::vector<std::string>& texts = GetParam().texts;
  for (std::size_t step = 0; step < texts.size(); ++step)
    EXPECT_EQ(file.ReadText(), texts[step]) << "step " << step;
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(TakeIoResult(), 0);
}

// A line longer than 255 bytes loses its rest, so the next read starts on the next line. In
// LineAcrossTheReadBuffer the y's run from byte 4092 to 4191, across 4096; in
// LineEndAcrossTheReadBuffer CR is byte 4095 and LF byte 4096. The Ctrl-Z literal is split because
// the "e" after it would count as a hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    TextFile, TextSteps,
    ::testing::Values(TextCase{"CrLf", "one\r\ntwo\r\n", {"one", "two", "", ""}},
                      TextCase{"CrAlone", "one\rtwo", {"one", "two", ""}},
                      TextCase{"LfAlone", "one\ntwo\n\nfour\n", {"one", "two", "", "four", ""}},
                      TextCase{"CrThenLfIsOneLineEnd", "a\r\n\rb", {"a", "", "b"}},
                      TextCase{"CtrlZEndsTheFile", "one\r\n\x1Atwo\r\n", {"one", "", ""}},
                      TextCase{"CtrlZInsideALine",
                               "on\x1A"
                               "e\r\n",
                               {"on", ""}},
                      TextCase{"Empty", "", {"", ""}},
                      TextCase{"BytesPassUnchanged", " \t\xFE\x01 x \r\n", {" \t\xFE\x01 x "}},
                      TextCase{"LongLineCutAt255",
                               std::string(300, 'x') + "\r\nnext\r\n",
                               {std::string(255, 'x'), "next"}},
                      // The file is read 4 KiB at a time: a line and a line end across it.
                      TextCase{"LineAcrossTheReadBuffer",
                               std::string(4090, '-') + "\r\n" + std::string(100, 'y') + "\r\nend",
                               {std::string(255, '-'), std::string(100, 'y'), "end"}},
                      TextCase{"LineEndAcrossTheReadBuffer",
                               std::string(4095, '-') + "\r\nnext",
                               {std::string(255, '-'), "next"}}),
    [](const auto& info) { return info.param.name; });

struct NumberCase {
  const char* name;
  std::string content;
  int32_t number;
  int error;
  std::string textAfter;  // the text step that follows
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.name;
}

class NumberSteps : public TextFileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberSteps, ReadNumberThenText) {
  TextFile& file = Open(GetParam().content);
  EXPECT_EQ(file.ReadNumber(), GetParam().number);
  // The error has to be taken before the text step, which would otherwise give "" instead of the
  // next line.
  EXPECT_EQ(TakeIoResult(), GetParam().error);
  EXPECT_EQ(file.ReadText(), GetParam().textAfter);
}

// Blank lines before a number are skipped, and the rest of its line is dropped even when the
// number is bad. RunOf32BytesAtMost has 31 zeros before "12": the 32nd byte is the 1, so the value
// is 1 and the 2 is ignored. Hex digits fill the 32 bits as they are, so $FFFFFFFF is -1, while
// decimals must fit the signed range.
INSTANTIATE_TEST_SUITE_P(
    TextFile, NumberSteps,
    ::testing::Values(NumberCase{"RestOfLineSkipped", "  42  abc\r\nnext\r\n", 42, 0, "next"},
                      NumberCase{"DigitsThenLetter", "4x\r\nnext\r\n", 0, 106, "next"},
                      NumberCase{"Hex", "$1F\r\nnext", 31, 0, "next"},
                      NumberCase{"HexLowerCase", "$ff\r\nnext", 255, 0, "next"},
                      NumberCase{"HexIsBitPattern", "$FFFFFFFF\r\nnext", -1, 0, "next"},
                      NumberCase{"HexOverflow", "$100000000\r\nnext", 0, 106, "next"},
                      NumberCase{"Empty", "", 0, 0, ""},
                      NumberCase{"BlanksOnly", "  \r\n \r\n", 0, 0, ""},
                      NumberCase{"BlankLinesBefore", "\r\n   \r\n\t17\r\nnext", 17, 0, "next"},
                      NumberCase{"Signs", "-5 +3\r\nnext", -5, 0, "next"},
                      NumberCase{"LoneSign", "-\r\nnext", 0, 106, "next"},
                      NumberCase{"LoneDollar", "$\r\nnext", 0, 106, "next"},
                      NumberCase{"DecimalPoint", "3.5\r\nnext", 0, 106, "next"},
                      NumberCase{"Largest", "2147483647\r\nnext", 2147483647, 0, "next"},
                      NumberCase{"Smallest", "-2147483648\r\nnext", INT32_MIN, 0, "next"},
                      NumberCase{"Overflow", "2147483648\r\nnext", 0, 106, "next"},
                      NumberCase{"NumberOnLastLineWithoutEnd", "77", 77, 0, ""},
                      NumberCase{"LfAloneLines", "12\nnext\n", 12, 0, "next"},
                      NumberCase{"RunOf32BytesAtMost", std::string(31, '0') + "12" + "\r\nnext", 1,
                                 0, "next"},
                      NumberCase{"StopsAtCtrlZ",
                                 "  \x1A"
                                 "5\r\n",
                                 0, 0, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextFileTest, SkipLinesMovesPastLineEndsOnly) {
  TextFile& file = Open("a\r\nb\nc\rd\r\ne");
  // CR LF, LF alone and CR alone each count as one line end, which leads to "d".
  file.SkipLines(3);
  EXPECT_EQ(file.ReadText(), "d");
  // More lines than remain simply stop at the end, without an error.
  file.SkipLines(5);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextFileTest, HeldErrorStopsReadingOnEveryFileUntilTaken) {
  WriteFile("other.txt", "other\r\n7\r\n");
  TextFile other("other.txt", IoCheck::kTested);
  other.OpenRead();
  TextFile& file = Open("x\r\nline\r\n");
  EXPECT_EQ(file.ReadNumber(), 0);  // error 106 is now held
  EXPECT_EQ(file.ReadText(), "");
  EXPECT_EQ(other.ReadText(), "");
  EXPECT_EQ(other.ReadNumber(), 0);
  EXPECT_TRUE(other.AtEnd());  // so a loop up to the end cannot run forever
  EXPECT_EQ(TakeIoResult(), 106);
  // The reads made while the error was held took nothing from this file, so it still stands at its
  // first line.
  EXPECT_EQ(other.ReadText(), "other");
  EXPECT_EQ(other.ReadNumber(), 7);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextFileTest, FirstHeldErrorIsKept) {
  TextFile file("missing.txt", IoCheck::kTested);
  file.OpenRead();
  // The 2 from opening the missing file is already held and must not be replaced.
  file.ReadText();  // not open: would be 104
  EXPECT_EQ(TakeIoResult(), 2);
}

// 104 means not open for reading, 105 not open for writing and 103 not open at all. Taking the
// error after each step lets the next one report its own.
TEST_F(TextFileTest, StepsOnFilesInTheWrongModeAreErrors) {
  TextFile file("out.txt", IoCheck::kTested);
  file.ReadText();
  EXPECT_EQ(TakeIoResult(), 104);
  file.WriteLine("x");
  EXPECT_EQ(TakeIoResult(), 105);
  file.Close();
  EXPECT_EQ(TakeIoResult(), 103);
  file.Create();
  file.ReadNumber();
  EXPECT_EQ(TakeIoResult(), 104);
  WriteFile("in.txt", "");
  TextFile input("in.txt", IoCheck::kTested);
  input.OpenRead();
  input.Write("x");
  EXPECT_EQ(TakeIoResult(), 105);
}

TEST_F(TextFileTest, WrittenLinesEndInCrLfAndReachTheDiskAtClose) {
  TextFile file("out.txt", IoCheck::kUnchecked);
  file.Create();
  file.WriteLine("first");
  file.Write("sec");
  file.WriteLine("ond");
  // Output is still in the buffer here; Close writes it.
  EXPECT_EQ(ReadFile("out.txt"), "");
  file.Close();
  EXPECT_EQ(ReadFile("out.txt"), "first\r\nsecond\r\n");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, LargeOutputIsWrittenWhole) {
  TextFile file("big.txt", IoCheck::kUnchecked);
  file.Create();
  const std::string line(200, 'y');
  for (int i = 0; i < 1000; ++i)
    file.WriteLine(line);
  file.Close();
  // Each line is 200 bytes plus CR LF.
  EXPECT_EQ(ReadFile("big.txt").size(), 1000u * 202);
}

TEST_F(TextFileTest, AppendingCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  WriteFile("log.txt", "one\r\n\x1A\x1Ajunk");
  // The name differs in case from the file on disk and must still find it.
  TextFile file("LOG.TXT", IoCheck::kUnchecked);
  file.OpenAppend();
  file.WriteLine("two");
  file.Close();
  // The first Ctrl-Z is byte 5, so "one" with its line end stays and everything behind it goes.
  EXPECT_EQ(ReadFile("log.txt"), "one\r\ntwo\r\n");
}

TEST_F(TextFileTest, AppendingLeavesACtrlZBeforeTheLast128Bytes) {
  // 202 bytes with the Ctrl-Z at position 1; the last 128 start at position 74, so it is not seen.
  const std::string early = "a\x1A" + std::string(200, 'b');
  WriteFile("log.txt", early);
  TextFile file("log.txt", IoCheck::kUnchecked);
  file.OpenAppend();
  file.WriteLine("c");
  file.Close();
  EXPECT_EQ(ReadFile("log.txt"), early + "c\r\n");
}

// Appending does not create the file; a caller that wants a new one has to use Create.
TEST_F(TextFileTest, AppendingToAMissingFileIsFileNotFound) {
  TextFile file("none.txt", IoCheck::kTested);
  file.OpenAppend();
  EXPECT_EQ(TakeIoResult(), 2);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, UncheckedFailureEndsTheProgramWithTheErrorNumberAndAReport) {
  // Static because the exit procedure is a lambda without captures and could not reach a local
  // variable. It is reset by hand, since a static is initialised only once even if the test is
  // repeated.
  static bool exitProcedureRan;
  exitProcedureRan = false;
  pc::AddExitProc([] { exitProcedureRan = true; });
  TextFile file("scriv.dat", IoCheck::kUnchecked);
  EXPECT_EQ(Run([&] { file.OpenRead(); }), 2);
  EXPECT_TRUE(exitProcedureRan);
  ASSERT_FALSE(host.sysopMessages.empty());
  EXPECT_EQ(host.sysopMessages.back(), "File error 2 (file not found) on scriv.dat");
  // The report appears on the local screen as well as in the sysop's messages.
  EXPECT_EQ(Row(1), host.sysopMessages.back());
}

TEST_F(TextFileTest, UncheckedBadNumberEndsWith106) {
  WriteFile("svcfg.cfg", "ten\r\n");
  TextFile file("svcfg.cfg", IoCheck::kUnchecked);
  EXPECT_EQ(Run([&] {
              file.OpenRead();
              file.ReadNumber();
            }),
            106);
  EXPECT_EQ(host.sysopMessages.back(), "File error 106 (invalid number) on svcfg.cfg");
}

TEST_F(TextFileTest, UncheckedWriteToAFullDiskEndsWith101) {
  // On Linux this device can be opened, but every write to it fails for lack of space.
  TextFile file("/dev/full", IoCheck::kUnchecked);
  EXPECT_EQ(Run([&] {
              file.Create();
              file.WriteLine("x");
              // A short text may stay in the buffer until Close, so the failure can come as late
              // as here; all three steps are therefore inside Run.
              file.Close();
            }),
            101);
}

TEST_F(TextFileTest, DirectoryWhereAFileIsExpectedIsAnError) {
  std::filesystem::create_directory(workDir / "test.txt");
  file_.OpenRead();
  EXPECT_EQ(TakeIoResult(), 5);
  // The failed open left the file closed, hence 104 for the read.
  EXPECT_EQ(file_.ReadText(), "");
  EXPECT_EQ(TakeIoResult(), 104);
}

TEST_F(TextFileTest, EndlessLineIsReadInBoundedSteps) {
  TextFile& file = Open(std::string(3'000'000, 'z') + "\r\n42\r\n");
  // Only 255 bytes are returned, but the whole line is consumed, so the number below is found.
  EXPECT_EQ(file.ReadText(), std::string(255, 'z'));
  EXPECT_EQ(file.ReadNumber(), 42);
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(TextFileTest, ReopeningStartsAgainFromTheTop) {
  TextFile& file = Open("first\r\nsecond\r\n");
  EXPECT_EQ(file.ReadText(), "first");
  // Opening again needs no Close first.
  file.OpenRead();
  EXPECT_EQ(file.ReadText(), "first");
}

struct ConversionCase {
  std::string text;
  int32_t value;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class TextToNumberCases : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TextToNumberCases, Converts) {
  EXPECT_EQ(TextToNumber(GetParam().text), GetParam().value);
}

// The whole text must be a number, otherwise the result is 0. Leading blanks are allowed, but a
// trailing blank or a leading tab is not, although ReadNumber skips a tab. A real 0 therefore
// cannot be told from a bad text.
INSTANTIATE_TEST_SUITE_P(
    TextFile, TextToNumberCases,
    ::testing::Values(ConversionCase{" 2400", 2400}, ConversionCase{"2400 ", 0},
                      ConversionCase{"-5", -5}, ConversionCase{"$10", 16}, ConversionCase{"", 0},
                      ConversionCase{"   ", 0}, ConversionCase{"\t5", 0}, ConversionCase{"+7", 7},
                      ConversionCase{"99999999999", 0}, ConversionCase{"12a", 0}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) {
      return ParamName(info.param.text);
    });

}  // namespace
