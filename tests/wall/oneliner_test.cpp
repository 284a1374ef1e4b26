// The one-liner's body as the door writes it, and the bodies of the echo's writers read as posts.
#include "wall/oneliner.h"

#include <gtest/gtest.h>

namespace {

// One-liners are taken both ways here: wall::OnelinerBody turns a post into message text,
// wall::ReadOnelinerBody picks author, source and lines out of such text, and wall::OnelinerPost
// makes a post of them. ReadOnelinerBody returns an empty optional when the text makes no post, so
// its result has to be checked before it is used. One table holds bodies that must all give the
// same post, another holds bodies that must give none, and the remaining tests cover limits and
// recognition.
struct WriterForm {
  const char* name;
  std::string body;
};
void PrintTo(const WriterForm& c, std::ostream* os) {
  *os << c.name;
}

// The same one-liner as three independent writers put it: the bare lines; with a control line
// of 0x04; with a title, blank lines, a From line, a tear and an Origin line.
const WriterForm kWriterForms[] = {
    {"BareLines", "Author: Night Owl\rSource: Board A\rOneliner: Up late again\r"},
    {"WithAControlLine",
     "\x04"
     "bbsid=NIGHT\rAuthor: Night Owl\rSource: Board A\rOneliner: Up late again\r"},
    {"WithTitleFromTearAndOrigin",
     "InterBBS Oneliner\r\rFrom owl@NIGHT to IBBS1LINE on 01/02/27\r\rAuthor: Night Owl\r"
     "Source: Board A\rOneliner: Up late again\r\r--- wall 1.0\r * Origin: Board A (21:1/100)\r"},
    {"PrefixesInAnyCaseWithoutBlanks",
     "AUTHOR:Night Owl\rsource:Board A\roneliner:Up late again\r"},
    {"PipeColourCodes",
     "Author: |15Night |07Owl\rSource: |1FBoard A\rOneliner: |0AUp late again\r"},
    {"LineFeedsAfterEachCr", "Author: Night Owl\r\nSource: Board A\r\nOneliner: Up late again\r\n"},
};

// A further way of writing the same one-liner needs only a new row, as the expected post is the
// same for the whole table.
class WriterForms : public ::testing::TestWithParam<WriterForm> {};

TEST_P(WriterForms, ReadAsTheSamePost) {
  const std::optional<wall::Oneliner> oneliner = wall::ReadOnelinerBody(GetParam().body);
  // The assertion ends the test here when nothing was read; the next line would otherwise
  // dereference an empty optional.
  ASSERT_TRUE(oneliner);
  const Post post = wall::OnelinerPost(*oneliner);
  EXPECT_EQ(post.name, "Night Owl (Board A)");
  EXPECT_EQ(post.firstLine, "Up late again");
  EXPECT_EQ(post.secondLine, "");
}

INSTANTIATE_TEST_SUITE_P(Oneliner, WriterForms, ::testing::ValuesIn(kWriterForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Oneliner, TheDoorsOwnBodyReadsBackAsItsPost) {
  const Post post{"Night Owl", "First line", "Second line"};
  const std::string body = wall::OnelinerBody(post, "Board A");
  EXPECT_EQ(body,
            "Author: Night Owl\rSource: Board A\rOneliner: First line\rOneliner: Second line\r");
  // The post does not come back identical: the source joins the name, so "Night Owl" returns as
  // "Night Owl (Board A)".
  const Post read = wall::OnelinerPost(*wall::ReadOnelinerBody(body));
  EXPECT_EQ(read.name, "Night Owl (Board A)");
  EXPECT_EQ(read.firstLine, "First line");
  EXPECT_EQ(read.secondLine, "Second line");
}

TEST(Oneliner, AnEmptySecondLineIsLeftOut) {
  EXPECT_EQ(wall::OnelinerBody({"Owl", "Only line", ""}, "B"),
            "Author: Owl\rSource: B\rOneliner: Only line\r");
}

struct Skipped {
  const char* name;
  std::string body;
};
void PrintTo(const Skipped& c, std::ostream* os) {
  *os << c.name;
}

// A post needs an author that is not blank and at least one one-liner. The byte 0x04 takes its
// whole line out of the reading, so an author named there does not count. That byte stands in a
// literal of its own because the A after it would be read as another hex digit.
const Skipped kSkipped[] = {
    {"NoAuthor", "Source: Board A\rOneliner: text\r"},
    {"EmptyAuthor", "Author: \rSource: Board A\rOneliner: text\r"},
    {"NoOneliner", "Author: Owl\rSource: Board A\r"},
    {"AuthorOnlyOnAControlLine",
     "\x04"
     "Author: Owl\rOneliner: text\r"},
    {"Empty", ""},
};

class SkippedBodies : public ::testing::TestWithParam<Skipped> {};

TEST_P(SkippedBodies, MakeNoPost) {
  EXPECT_FALSE(wall::ReadOnelinerBody(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(Oneliner, SkippedBodies, ::testing::ValuesIn(kSkipped),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Oneliner, LongLinesAreCutMoreLinesDroppedAndControlBytesRemoved) {
  const std::string huge(1 << 20, 'x');
  const std::string body = "Author: Owl\x1B[2J\rSource: B\x07\rOneliner: " + huge +
                           "\rOneliner: two\x1B\rOneliner: three\r";
  const Post post = wall::OnelinerPost(*wall::ReadOnelinerBody(body));
  // Only the control byte itself is removed; the printable rest of the escape sequence, "[2J",
  // stays in the name.
  EXPECT_EQ(post.name, "Owl[2J (B)");
  // A line of 1,048,576 characters is cut to 79, and of the three lines the post keeps the first
  // two.
  EXPECT_EQ(post.firstLine, std::string(79, 'x'));
  EXPECT_EQ(post.secondLine, "two");
}

TEST(Oneliner, TheNameIsCutToItsRoom) {
  const Post post = wall::OnelinerPost(*wall::ReadOnelinerBody(
      "Author: " + std::string(70, 'a') + "\rSource: " + std::string(70, 'b') + "\rOneliner: x\r"));
  // Uncut the name would have 70 + 2 + 70 + 1 = 143 characters. The author stays whole and the
  // source gives up the room.
  EXPECT_EQ(post.name.size(), 79U);
  EXPECT_TRUE(post.name.starts_with(std::string(70, 'a') + " ("));
}

TEST(Oneliner, IsKnownByItsToAndSubjectInAnyCase) {
  EXPECT_TRUE(wall::IsOnelinerMessage("IBBS1LINE", "InterBBS Oneliner"));
  EXPECT_TRUE(wall::IsOnelinerMessage("ibbs1line", "INTERBBS ONELINER"));
  EXPECT_FALSE(wall::IsOnelinerMessage("All", "InterBBS Oneliner"));
  // The subject must match as a whole, so a reply to a one-liner is not taken for one.
  EXPECT_FALSE(wall::IsOnelinerMessage("IBBS1LINE", "Re: InterBBS Oneliner"));
}

}  // namespace
