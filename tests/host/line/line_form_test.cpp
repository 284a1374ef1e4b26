/*
 * Pins down how ParseLineForm reads the value of a line variable: the kind it picks, the fields it
 * fills, the ones it leaves alone and the way it words a refusal. Good values are compared field
 * by field, malformed ones by the start of the error text. The form is empty on a refusal, so the
 * tests look at it before reading through it.
 */
#include "host/line/line_form.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct GoodForm {
  const char* value;
  LineKind kind;
  // Fields a kind has no use for keep resting values: empty text, port 0 and fd -1. Descriptor 0
  // is a valid one, as fd:0+telnet shows, so 0 could not stand for none.
  std::string path, address;
  uint16_t port;
  int fd;
  bool telnet;
};
void PrintTo(const GoodForm& c, std::ostream* os) {
  *os << '"' << c.value << '"';
}

class LineFormForms : public ::testing::TestWithParam<GoodForm> {};

TEST_P(LineFormForms, AreRead) {
  const GoodForm& form = GetParam();
  const LineFormResult result = ParseLineForm("SCRIVLET_COM2", form.value);
  // An ASSERT and not an EXPECT, because the lines below dereference the form.
  ASSERT_TRUE(result.form) << result.error;
  EXPECT_EQ(result.form->kind, form.kind);
  EXPECT_EQ(result.form->path, form.path);
  EXPECT_EQ(result.form->address, form.address);
  EXPECT_EQ(result.form->port, form.port);
  EXPECT_EQ(result.form->fd, form.fd);
  EXPECT_EQ(result.form->telnet, form.telnet);
}

INSTANTIATE_TEST_SUITE_P(
    AllForms, LineFormForms,
    ::testing::Values(
        GoodForm{"/dev/ttyS0", LineKind::kPath, "/dev/ttyS0", "", 0, -1, false},
        GoodForm{"/dev/pts/7+telnet", LineKind::kPath, "/dev/pts/7", "", 0, -1, true},
        GoodForm{"tcp:bbs.example:2323", LineKind::kTcp, "", "bbs.example", 2323, -1, false},
        GoodForm{"tcp:127.0.0.1:23+telnet", LineKind::kTcp, "", "127.0.0.1", 23, -1, true},
        GoodForm{"tcp:[::1]:6400", LineKind::kTcp, "", "::1", 6400, -1, false},
        GoodForm{"listen:5000", LineKind::kListen, "", "127.0.0.1", 5000, -1, false},
        GoodForm{"listen:0.0.0.0:5000", LineKind::kListen, "", "0.0.0.0", 5000, -1, false},
        GoodForm{"listen:[::]:65535+telnet", LineKind::kListen, "", "::", 65535, -1, true},
        GoodForm{"fd:3", LineKind::kFd, "", "", 0, 3, false},
        GoodForm{"fd:0+telnet", LineKind::kFd, "", "", 0, 0, true},
        GoodForm{"stdio", LineKind::kStdio, "", "", 0, -1, false},
        GoodForm{"stdio+telnet", LineKind::kStdio, "", "", 0, -1, true}),
    [](const ::testing::TestParamInfo<GoodForm>& info) { return ParamName(info.param.value); });

// A null pointer is what getenv gives for a variable that is not set. That case falls back to
// stdio, while a variable set to nothing is refused.
TEST(LineForm, UnsetIsStandardInputAndOutput) {
  const LineFormResult result = ParseLineForm("SCRIVLET_COM1", nullptr);
  ASSERT_TRUE(result.form);
  EXPECT_EQ(result.form->kind, LineKind::kStdio);
  EXPECT_FALSE(result.form->telnet);
}

class LineFormErrors : public ::testing::TestWithParam<const char*> {};

TEST_P(LineFormErrors, NameTheVariableAndTheValue) {
  const LineFormResult result = ParseLineForm("SCRIVLET_COM3", GetParam());
  EXPECT_FALSE(result.form);
  // With position 0 rfind can match only at the very start, so this is a prefix test: for fd:x the
  // error has to begin with SCRIVLET_COM3="fd:x".
  EXPECT_EQ(result.error.rfind("SCRIVLET_COM3=\"" + std::string(GetParam()) + "\"", 0), 0u)
      << result.error;
}

// Ports 0 and 65536 lie just outside the accepted range, and 23x shows that trailing characters
// are not ignored. In tcp:::1:23 the IPv6 address lacks its brackets. Case matters too: STDIO and
// stdio+TELNET fail where stdio and stdio+telnet pass.
INSTANTIATE_TEST_SUITE_P(Malformed, LineFormErrors,
                         ::testing::Values("dev/ttyS0", "tcp:", "tcp:host", "tcp::23", "tcp:host:0",
                                           "tcp:host:65536", "tcp:host:23x", "tcp:::1:23",
                                           "tcp:[::1]23", "listen:", "listen:abc",
                                           "listen:host:", "fd:", "fd:-1", "fd:x", "STDIO",
                                           "serial", "+telnet", "stdio+TELNET"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return ParamName(info.param);
                         });

TEST(LineForm, EmptyValueIsToldAsEmpty) {
  const LineFormResult result = ParseLineForm("SCRIVLET_COM4", "");
  EXPECT_FALSE(result.form);
  EXPECT_NE(result.error.find("SCRIVLET_COM4 is empty"), std::string::npos) << result.error;
}

TEST(LineForm, VariableNames) {
  EXPECT_EQ(LineVariable(1), "SCRIVLET_COM1");
  EXPECT_EQ(LineVariable(4), "SCRIVLET_COM4");
}

}  // namespace
}  // namespace host
