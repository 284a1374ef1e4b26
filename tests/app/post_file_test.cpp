/*
 * Runs ShowBoard and AppendPost against a post file named scriv.dat in the work directory and
 * compares what the caller saw, the local screen and the file left behind. ShowBoard reads the
 * posts and leaves the number of the next free slot in postTable; AppendPost then saves the post
 * held in postTable.newPost and trims the file to settings.maxPosts. The tests that save therefore
 * show the board first. Run gives std::nullopt when the code returns normally and the exit code
 * when it ends the program.
 */
#include "app/post_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/board_test.h"
#include "door/text_file.h"

namespace {

// Headers are filled with the same byte, but their From text breaks the run, so 80 in a row match
// only the closing rule.
const std::string kRule80(80, '\xCD');
const std::string kPause = std::string(29, ' ') + "- Press any Key -";

class PostFileTest : public BoardTest {
 protected:
  PostFileTest() { UseDefaultSettings(); }

  // Shows the board to a caller, answering every pause, and returns what the caller saw.
  std::string ShowBoardToCaller(bool ansi = true) {
    ConnectCaller(ansi);
    // Keys are queued before the board runs. The longest board shown this way has 9 posts and so
    // three pauses, which leaves plenty to spare.
    PressKeys(std::string(200, ' '));
    // EXPECT rather than ASSERT, because ASSERT macros can only be used in functions that return
    // void.
    EXPECT_EQ(Run([] { ShowBoard(); }), std::nullopt);
    return WithoutAnsi(peer().TakeReceived());
  }

  // Shows the board locally, then saves a new post of the caller.
  std::optional<int> ShowAndPost(const std::string& first = "new a",
                                 const std::string& second = "new b") {
    PressKeys(std::string(20000, ' '));
    // Both steps share one Run, so an exit code from either comes back, and std::nullopt means
    // that both finished.
    return Run([&] {
      ShowBoard();
      // Only the two text lines are set here; the saved name comes from session.userName, as
      // NewPost expects.
      postTable.newPost.firstLine = first;
      postTable.newPost.secondLine = second;
      AppendPost();
    });
  }

  // Matches only a post saved with the default texts of ShowAndPost.
  std::string NewPost() const { return PostLines(session.userName, "new a", "new b"); }
};

// The pauses are the posts divided by three, rounded down: 8 posts give 2.
struct BoardCase {
  int posts;
  int pauses;
};
void PrintTo(const BoardCase& c, std::ostream* os) {
  *os << c.posts << " posts";
}

class BoardDisplayTest : public PostFileTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardDisplayTest, ShowsEveryPostWithAPauseAfterEveryThird) {
  const auto [posts, pauses] = GetParam();
  WriteFile("scriv.dat", Posts(1, posts));
  const std::string shown = ShowBoardToCaller();
  EXPECT_EQ(Count(shown, "From: Poster "), posts);
  EXPECT_EQ(Count(shown, kPause), pauses);
  EXPECT_EQ(postTable.newPostSlot, posts + 1);
  // Without this stop a shorter text would make size() - 82 wrap around, and substr would throw.
  // The 82 are the 80 columns of the rule plus CR LF.
  ASSERT_GE(shown.size(), kRule80.size() + 2);
  EXPECT_EQ(shown.substr(shown.size() - 82), kRule80 + "\r\n");
  // Each pause follows its third post and comes before the next post or the closing rule.
  std::size_t pause = 0;
  for (int third = 3; third <= posts; third += 3) {
    // Starting one past the last match keeps the same pause from being found twice.
    pause = shown.find(kPause, pause + 1);
    ASSERT_NE(pause, std::string::npos) << third;
    // A missing line gives npos, the largest value, so it fails this comparison too.
    EXPECT_LT(shown.find("line b" + std::to_string(third) + "\r\n"), pause) << third;
    const std::string next = "From: Poster " + std::to_string(third + 1);
    // With 4 posts the pause must come before "From: Poster 4"; with 3 there is no next post, so
    // the closing rule is the limit.
    EXPECT_LT(pause, third < posts ? shown.find(next) : shown.rfind(kRule80)) << third;
  }
}

INSTANTIATE_TEST_SUITE_P(Posts, BoardDisplayTest,
                         ::testing::Values(BoardCase{0, 0}, BoardCase{2, 0}, BoardCase{3, 1},
                                           BoardCase{4, 1}, BoardCase{6, 2}, BoardCase{8, 2},
                                           BoardCase{9, 3}),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                           return std::to_string(info.param.posts) + "Posts";
                         });

TEST_F(PostFileTest, NoPostFileShowsNothing) {
  EXPECT_EQ(ShowBoardToCaller(), "");
  // Slot 0 tells a missing file from an empty one, which shows the closing rule and gives slot 1.
  EXPECT_EQ(postTable.newPostSlot, 0);
}

// The kernel fails every read of this file at its start, as a bad disk would.
const char* const kUnreadableFile = "/proc/self/mem";

TEST_F(PostFileTest, AReadErrorWhileShowingTheBoardEndsTheProgramWithIt) {
  std::filesystem::create_symlink(kUnreadableFile, workDir / "scriv.dat");
  ConnectCaller();
  EXPECT_EQ(Run([] { ShowBoard(); }), 100);
  ASSERT_FALSE(host.sysopMessages.empty());
  EXPECT_EQ(host.sysopMessages.back(), "File error 100 (disk read error) on scriv.dat");
  // The display broke off before its closing rule.
  EXPECT_EQ(WithoutAnsi(peer().TakeReceived()).find(kRule80), std::string::npos);
  EXPECT_EQ(TakeIoResult(), 0) << "no error stays held";
}

TEST_F(PostFileTest, APostFileThatTakesNoWritesEndsWith105) {
  // A directory stands where the post file should be: it cannot be opened for appending.
  std::filesystem::create_directory(workDir / "scriv.dat");
  // 105 is the error of writing to a file that is not open for output, so the failure comes from
  // the saving step and not from the display.
  EXPECT_EQ(ShowAndPost(), 105);
  EXPECT_TRUE(std::filesystem::is_directory(workDir / "scriv.dat"));
  EXPECT_FALSE(std::filesystem::exists(workDir / "scriv.dat.new"));
}

// The fill is what remains of 80 columns after 6 rule bytes, the 7 of " From: ", the name and one
// blank: 80 - 14 - 10 = 56. From 66 letters on it is 0.
struct HeaderCase {
  std::size_t nameLength;
  std::size_t fill;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << "a name of " << c.nameLength;
}

class HeaderTest : public PostFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, FillsTheHeaderToEightyColumns) {
  const auto [nameLength, fill] = GetParam();
  const std::string name(nameLength, 'n');
  WriteFile("scriv.dat", PostLines(name, "first", "second"));
  const std::string shown = ShowBoardToCaller();
  const std::string header =
      std::string(6, '\xCD') + " From: " + name + " " + std::string(fill, '\xCD');
  // The 5 is the length of "first", which follows the header with no line end between them; the
  // full row itself moves the text to the next one.
  EXPECT_EQ(shown.substr(0, header.size() + 5), header + "first");
  const std::string firstRow = header.substr(0, 80);
  // Row gives no trailing blanks, so they are cut here as well. With 66 letters the 80th column is
  // the blank after the name.
  EXPECT_EQ(Row(1), firstRow.substr(0, firstRow.find_last_not_of(' ') + 1));
  // A name of 70 makes a header of 84 columns, whose last four run over: row 2 reads "nnn first".
  EXPECT_EQ(Row(2), header.size() > 80 ? header.substr(80) + "first" : "first");
}

INSTANTIATE_TEST_SUITE_P(Names, HeaderTest,
                         ::testing::Values(HeaderCase{10, 56}, HeaderCase{65, 1}, HeaderCase{66, 0},
                                           HeaderCase{70, 0}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                           return "NameOf" + std::to_string(info.param.nameLength);
                         });

TEST_F(PostFileTest, ShowsTheFirst79OfANameAnd80OfALine) {
  WriteFile("scriv.dat", PostLines(std::string(100, 'n'), std::string(100, 'a'), "b"));
  const std::string shown = ShowBoardToCaller();
  // The blanks on both sides show that exactly 79 letters were sent.
  EXPECT_NE(shown.find(" " + std::string(79, 'n') + " "), std::string::npos);
  EXPECT_EQ(shown.find(std::string(80, 'n')), std::string::npos);
  EXPECT_NE(shown.find(std::string(80, 'a') + "\r\n"), std::string::npos);
  EXPECT_EQ(shown.find(std::string(81, 'a')), std::string::npos);
}

TEST_F(PostFileTest, StoredControlBytesReachNoCallerAndShowAsBlanks) {
  WriteFile("scriv.dat", PostLines("Eve\x1B[2J\x07", "a\x01\x1B[5mb", "\x0C\x08x"));
  // Without ANSI the board sends no escape codes of its own, so the raw bytes can be checked.
  // WithoutAnsi would hide the very bytes looked for.
  ConnectCaller(false);
  ASSERT_EQ(Run([] { ShowBoard(); }), std::nullopt);
  const std::string received = peer().TakeReceived();
  for (std::size_t i = 0; i < received.size(); ++i) {
    // Where char is signed, the rule byte 0xCD would be negative and fail the comparison below.
    const unsigned char ch = static_cast<unsigned char>(received[i]);
    if (ch == '\r' || ch == '\n') continue;
    EXPECT_GE(ch, 0x20) << "byte " << i;
  }
  // Two blanks end the match: one replaces the stored 0x07, the other is the header's own after
  // the name.
  EXPECT_NE(received.find("From: Eve [2J  "), std::string::npos);
  EXPECT_NE(received.find("a  [5mb\r\n  x\r\n"), std::string::npos);
}

TEST_F(PostFileTest, ShortLastPostCountsAsAPost) {
  WriteFile("scriv.dat", Posts(1, 1) + "Late\r\nonly one line\r\n");
  const std::string shown = ShowBoardToCaller();
  EXPECT_NE(shown.find("From: Late "), std::string::npos);
  // Two posts were counted, the second without its last line, so the next slot is 3.
  EXPECT_EQ(postTable.newPostSlot, 3);
}

TEST_F(PostFileTest, LongHandMadeFileIsShownWholeAndTrimmedToTheNewest) {
  settings.maxPosts = kMostPostsKept;
  WriteFile("scriv.dat", Posts(1, 150));
  ASSERT_EQ(ShowAndPost(), std::nullopt);
  EXPECT_EQ(postTable.newPostSlot, 151);
  // Posts 52 to 150 are 99, and the new one makes 100, the value of kMostPostsKept.
  EXPECT_EQ(ReadFile("scriv.dat"), Posts(52, 150) + NewPost());
}

TEST_F(PostFileTest, PostCountStopsAt32767) {
  session.ansiEnabled = false;
  WriteFile("scriv.dat", Posts(1, 32800));
  // 32800 posts need 10933 pauses.
  PressKeys(std::string(11000, ' '));
  ASSERT_EQ(Run([] { ShowBoard(); }), std::nullopt);
  // The count stops at the largest signed 16-bit value instead of turning negative.
  EXPECT_EQ(postTable.newPostSlot, 32767);
}

struct TrimCase {
  const char* label;
  int16_t maxPosts;
  int postsBefore;  // -1: no post file
  // One more than postsBefore means that no old post stays.
  int firstKept;    // the oldest old post that stays
  bool newPostKept;
};
void PrintTo(const TrimCase& c, std::ostream* os) {
  *os << c.label;
}

class TrimTest : public PostFileTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, KeepsTheNewestMaxPosts) {
  const TrimCase trim = GetParam();
  settings.maxPosts = trim.maxPosts;
  // Zero posts write an empty file, which is a different case from no file at all.
  if (trim.postsBefore >= 0) WriteFile("scriv.dat", Posts(1, trim.postsBefore));
  ASSERT_EQ(ShowAndPost(), std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"),
            Posts(trim.firstKept, trim.postsBefore) + (trim.newPostKept ? NewPost() : ""));
}

// A limit of 0 empties a file that exists, even an empty one, but a file created by this post
// keeps it. In TwoOfThree the two old posts and the new one make three, so post 1 goes.
INSTANTIATE_TEST_SUITE_P(MaxPosts, TrimTest,
                         ::testing::Values(TrimCase{"TwoOfThree", 2, 2, 2, true},
                                           TrimCase{"FiveKeepsAll", 5, 2, 1, true},
                                           TrimCase{"ZeroEmptiesTheFile", 0, 2, 3, false},
                                           TrimCase{"ZeroEmptiesAnEmptyFile", 0, 0, 1, false},
                                           TrimCase{"ZeroKeepsTheFirstPostOfANewFile", 0, -1, 1,
                                                    true},
                                           TrimCase{"NegativeIsZero", -3, 1, 2, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PostFileTest, CtrlZEndsTheBoardAndTheNextPostReplacesIt) {
  settings.maxPosts = 5;
  WriteFile("scriv.dat", Posts(1, 1) + "\x1A" + Posts(7, 7));
  ASSERT_EQ(ShowAndPost(), std::nullopt);
  EXPECT_EQ(postTable.newPostSlot, 2);
  // Post 7 stood behind the Ctrl-Z, so it was neither counted nor kept.
  EXPECT_EQ(ReadFile("scriv.dat"), Posts(1, 1) + NewPost());
}

TEST_F(PostFileTest, LfOnlyFileReadsLikeCrLf) {
  settings.maxPosts = 5;
  WriteFile("scriv.dat", "Ann\nhello\nthere\nBob\nsecond\npost\n");
  ASSERT_EQ(ShowAndPost(), std::nullopt);
  EXPECT_EQ(postTable.newPostSlot, 3);
  EXPECT_EQ(Row(1).substr(0, 16), std::string(6, '\xCD') + " From: Ann");
  EXPECT_EQ(Row(2), "hello");
  EXPECT_EQ(Row(3), "there");
  EXPECT_EQ(ReadFile("scriv.dat"),
            PostLines("Ann", "hello", "there") + PostLines("Bob", "second", "post") + NewPost());
}

TEST_F(PostFileTest, ControlBytesOfANameAreStoredAsBlanks) {
  // Each control byte becomes one blank. Stored as they are, CR LF would split the name over two
  // lines of a three-line post, and 0x1A would end the file for its reader.
  session.userName = "Mal\r\nlory\x1A\x1B[2J";
  ASSERT_EQ(ShowAndPost("tab\there", "ok"), std::nullopt);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Mal  lory  [2J", "tab here", "ok"));
}

TEST_F(PostFileTest, ReplacesTheFileUnderItsOwnNameAndMode) {
  // The program asks for scriv.dat, so the file must be found whatever its case, and replaced
  // under the name it has.
  WriteFile("SCRIV.DAT", Posts(1, 1));
  std::filesystem::permissions(workDir / "SCRIV.DAT", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::group_read);
  ASSERT_EQ(ShowAndPost(), std::nullopt);
  EXPECT_EQ(ReadFile("SCRIV.DAT"), Posts(1, 1) + NewPost());
  EXPECT_EQ(std::filesystem::status(workDir / "SCRIV.DAT").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // The lock file stays, but no scriv.dat.new may be left over.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"SCRIV.DAT", "scriv.dat.lck"}));
}

}  // namespace
