/*
 * Checks the verdict JudgeLine gives on a parsed line value, both whether it is usable and its
 * exact words. Values pass through ParseLineForm first, so a parser failure shows up here as well.
 * Fixed values run from a table; descriptors need something really open on them and so have a test
 * of their own.
 */
#include "host/line/line_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/param_name.h"

namespace host {
namespace {

// A value that does not parse fails the test without ending it, and value_or then supplies a
// default form, so an empty optional is not dereferenced.
LineForm Given(const char* value) {
  const LineFormResult result = ParseLineForm("SCRIVLET_COM1", value);
  EXPECT_TRUE(result.form) << value;
  return result.form.value_or(LineForm{});
}

struct JudgedCase {
  const char* value;
  bool usable;
  const char* words;
};
void PrintTo(const JudgedCase& c, std::ostream* os) {
  *os << '"' << c.value << '"';
}

class JudgedLines : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(JudgedLines, AreJudgedWithoutOpening) {
  const LineVerdict verdict = JudgeLine(Given(GetParam().value));
  EXPECT_EQ(verdict.usable, GetParam().usable);
  EXPECT_EQ(verdict.words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    LineCheck, JudgedLines,
    ::testing::Values(
        JudgedCase{"/dev/null", true, "the character device /dev/null"},
        JudgedCase{"/tmp", false, "/tmp is not a serial port or a pty"},
        JudgedCase{"/nonexistent/tty", false, "/nonexistent/tty: No such file or directory"},
        JudgedCase{"tcp:[::1]:23+telnet", true, "a connection to ::1 port 23 (not tried), telnet"},
        JudgedCase{"listen:2323", true, "the first caller on 127.0.0.1 port 2323"},
        JudgedCase{"stdio", true, "standard input and output"}),
    [](const ::testing::TestParamInfo<JudgedCase>& info) { return ParamName(info.param.value); });

TEST(LineCheck, DescriptorsByWhatIsOpenOnThem) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const int device = open("/dev/null", O_RDWR | O_CLOEXEC);
  const std::string pipeForm = "fd:" + std::to_string(pipeFds[0]);
  const std::string deviceForm = "fd:" + std::to_string(device);
  EXPECT_FALSE(JudgeLine(Given(pipeForm.c_str())).usable);
  EXPECT_TRUE(JudgeLine(Given(deviceForm.c_str())).usable);
  close(device);
  close(pipeFds[0]);
  close(pipeFds[1]);
  // The pipe's number is judged again after the close, so nothing may be opened in between: the
  // kernel hands out the lowest free number and could reuse it.
  const LineVerdict closed = JudgeLine(Given(pipeForm.c_str()));
  EXPECT_FALSE(closed.usable);
  EXPECT_EQ(closed.words, "descriptor " + std::to_string(pipeFds[0]) + " is not open");
}

}  // namespace
}  // namespace host
