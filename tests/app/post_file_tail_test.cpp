// The rewrite after a post reads only the posts that stay; what it writes is compared byte for
// byte with the first way of trimming, kept here as the reference: read every post of the file
// in order with the text-file reader, keep the newest, write them out.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "app/board_test.h"
#include "app/post_file.h"
#include "door/text_file.h"

namespace {

std::string ReferenceRewrite(int16_t maxPosts, int16_t newPostSlot, const Post& newPost,
                             bool fileExists) {
  const int kept = newPostSlot == 0 ? std::max<int>({maxPosts, 0, 1}) : std::max<int>(0, maxPosts);
  const std::size_t room = static_cast<std::size_t>(std::max(0, kept - 1));
  std::deque<Post> newest;
  if (fileExists) {
    TextFile file("scriv.dat", IoCheck::kUnchecked);
    file.OpenRead();
    while (!file.AtEnd()) {
      Post post{file.ReadText(), file.ReadText(), file.ReadText()};
      if (room == 0) continue;
      if (newest.size() == room) newest.pop_front();
      newest.push_back(post);
    }
    file.Close();
  }
  if (kept > 0) newest.push_back(newPost);
  std::string content;
  for (const Post& post : newest)
    content += post.name + "\r\n" + post.firstLine + "\r\n" + post.secondLine + "\r\n";
  return content;
}

struct OddFile {
  const char* name;
  std::string content;
  int16_t maxPosts;
};

void PrintTo(const OddFile& file, std::ostream* out) {
  *out << file.name;
}

class PostFileTailTest : public BoardTest {
 protected:
  PostFileTailTest() { UseDefaultSettings(); }

  // Saves a post after a board that was shown (or not) and compares with the reference.
  void ExpectRewriteAsTheReference(const std::string& content, int16_t maxPosts,
                                   int16_t newPostSlot = 1) {
    WriteFile("scriv.dat", content);
    settings.maxPosts = maxPosts;
    postTable.newPostSlot = newPostSlot;
    postTable.newPost = {"", "new first", "new second"};
    const std::string expected = ReferenceRewrite(
        maxPosts, newPostSlot, {session.userName, "new first", "new second"}, true);
    ASSERT_EQ(Run([] { AppendPost(); }), std::nullopt);
    EXPECT_EQ(ReadFile("scriv.dat"), expected) << "maxPosts " << maxPosts;
  }
};

class OddFileTest : public PostFileTailTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFileTest, RewritesAsTheReference) {
  ExpectRewriteAsTheReference(GetParam().content, GetParam().maxPosts);
}

// Lines that put a CR as the last byte of the first 64 KiB and its LF after it.
std::string CrLfAcrossTheFirst64KiB() {
  const std::string line(65532, 'x');
  return "a\r\n" + line + "\r\nb\r\nc\r\nd\r\ne\r\n";
}

const std::string kLong(300, 'L');

// Far longer than the newest posts: a reader that looked only near the end would miss what the
// start of the file says about them.
std::string ManyPosts() {
  std::string posts;
  for (int n = 0; n < 20000; ++n)
    posts += "Poster " + std::to_string(n) + "\r\nfirst\r\nsecond\r\n";
  return posts;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddFileTest,
    ::testing::Values(OddFile{"Empty", "", 2},
                      OddFile{"CrLf", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n", 2},
                      OddFile{"LfOnly", "a\nb\nc\nd\ne\nf\ng\nh\ni\n", 2},
                      OddFile{"LoneCr", "a\rb\rc\rd\re\rf\rg\rh\ri\r", 2},
                      OddFile{"MixedEnds", "a\r\r\nb\n\rc\r\n\nd\n\ne\r\rf", 3},
                      OddFile{"EmptyLines", "\r\n\r\n\r\n\r\n\n\r\r\r", 2},
                      OddFile{"CtrlZMidFile",
                              "a\r\nb\r\nc\r\nd\r\n\x1A"
                              "e\r\nf\r\ng\r\n",
                              2},
                      OddFile{"CtrlZFirst",
                              "\x1A"
                              "a\r\nb\r\nc\r\n",
                              2},
                      OddFile{"CtrlZMidLine",
                              "a\r\nb\r\nc\r\nd\r\nee\x1A"
                              "e\r\n",
                              2},
                      OddFile{"CrBeforeCtrlZ", "a\r\nb\r\nc\r\nd\r\x1A\n", 2},
                      OddFile{"NoLastLineEnd", "a\r\nb\r\nc\r\nd\r\ne\r\nf", 2},
                      OddFile{"OnlyANameLast", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng", 2},
                      OddFile{"NameAndOneLineLast", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh", 2},
                      OddFile{"FewerThanKept", "a\r\nb\r\nc\r\n", 50},
                      OddFile{"AsManyAsKept", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", 3},
                      OddFile{"KeepOne", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", 1},
                      OddFile{"KeepZero", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", 0},
                      OddFile{"KeepNegative", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", -4},
                      OddFile{"LinesOver255Bytes",
                              kLong + "\r\n" + kLong + "\n" + kLong + "\r" + kLong, 2},
                      OddFile{"CrLfAcrossAChunk", CrLfAcrossTheFirst64KiB(), 2},
                      // The text ends at the first Ctrl-Z, however far from the file's end.
                      OddFile{"CtrlZAtTheStartOfALongFile", "a\r\nb\r\nc\r\n\x1A" + ManyPosts(), 2},
                      // Posts are counted in threes of lines from the start: one more line
                      // there moves every post after it.
                      OddFile{"OneMoreLineAtTheStartOfALongFile", "stray\r\n" + ManyPosts(), 3},
                      OddFile{"ManyPosts",
                              [] {
                                std::string posts;
                                for (int n = 0; n < 5000; ++n)
                                  posts += "Poster " + std::to_string(n) + "\r\nfirst\nsecond\r";
                                return posts;
                              }(),
                              100}),
    [](const ::testing::TestParamInfo<OddFile>& info) { return info.param.name; });

TEST_F(PostFileTailTest, WithoutAShownBoardKeepsTheNewPostAsTheReference) {
  for (int16_t maxPosts : {0, 2})
    ExpectRewriteAsTheReference("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", maxPosts, 0);
}

// Files of line ends, Ctrl-Z and text in every mix, some longer than a chunk of the scan.
std::string RandomPostFile(std::mt19937& random) {
  static const std::string kBytes = "\r\n\r\nab \x01\xCD";
  const std::size_t length = random() % 3 == 0 ? 70000 + random() % 70000 : random() % 400;
  std::string content;
  while (content.size() < length)
    content += random() % 20000 == 0 ? '\x1A' : kBytes[random() % kBytes.size()];
  return content;
}

TEST_F(PostFileTailTest, RandomFilesRewriteAsTheReference) {
  std::mt19937 random(13);
  for (int file = 0; file < 60 && !HasFailure(); ++file) {
    const std::string content = RandomPostFile(random);
    ExpectRewriteAsTheReference(content, static_cast<int16_t>(random() % 8));
  }
}

}  // namespace
