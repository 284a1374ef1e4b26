/*
 * Checks that RloginWindowFilter cuts window-size blocks out of the caller's input and lets the
 * other bytes through in order. Filtered sends all reads through one filter into one string, so a
 * block split between two reads has to be remembered from the first to the second.
 */
#include "host/line/rlogin_window_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using namespace std::string_literals;

// A block is twelve bytes: FF FF, the letters ss, then rows, columns and two pixel sizes of two
// bytes each. Here 00 18 and 00 50 mean 24 rows by 80 columns; the second constant holds the same
// numbers with the low byte first.
const std::string kBigEndian = "\xFF\xFFss\x00\x18\x00\x50\x00\x00\x00\x00"s;
const std::string kLittleEndian = "\xFF\xFFss\x18\x00\x50\x00\x00\x00\x00\x00"s;

std::string Filtered(const std::vector<std::string>& reads) {
  RloginWindowFilter filter;
  std::string out;
  for (const std::string& read : reads)
    filter.Filter(read.data(), read.size(), out);
  return out;
}

struct Stream {
  const char* name;
  std::vector<std::string> reads;
  std::string keys;
};
void PrintTo(const Stream& c, std::ostream* os) {
  *os << c.name;
}

class WindowFilter : public testing::TestWithParam<Stream> {};

TEST_P(WindowFilter, LeavesTheKeysAlone) {
  EXPECT_EQ(Filtered(GetParam().reads), GetParam().keys);
}

// Bytes held back as a possible block must come out again once they prove not to be one, as in
// AlmostMagicPasses. In ThreeFfThenBlock the first FF is a key and passes, while the next two open
// the block.
INSTANTIATE_TEST_SUITE_P(
    Streams, WindowFilter,
    testing::Values(Stream{"BlockAlone", {kBigEndian}, ""},
                    Stream{"LittleEndianBlock", {kLittleEndian}, ""},
                    Stream{"BlockBeforeKeys", {kBigEndian + "yes\r"}, "yes\r"},
                    Stream{"BlockAmidKeys", {"ab" + kLittleEndian + "cd"}, "abcd"},
                    Stream{"BlockAcrossReads",
                           {"a" + kBigEndian.substr(0, 3), kBigEndian.substr(3) + "b"},
                           "ab"},
                    Stream{"TwoBlocks", {kBigEndian + kLittleEndian + "z"}, "z"},
                    Stream{"LoneFfPasses", {"a\xFF"s + "b"}, "a\xFF"s + "b"},
                    Stream{"FfFfThenOtherPasses", {"\xFF\xFFx"s}, "\xFF\xFFx"s},
                    Stream{"ThreeFfThenBlock", {"\xFF"s + kBigEndian + "q"}, "\xFFq"s},
                    Stream{"AlmostMagicPasses", {"\xFF\xFFsx"s}, "\xFF\xFFsx"s}),
    [](const testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
