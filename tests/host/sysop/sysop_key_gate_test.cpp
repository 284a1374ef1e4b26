/*
 * Checks the gate between the sysop's keys and the door. Bytes go in through Press and come out
 * through one callback, unless they form the shell key while the shell is not allowed; then the
 * second callback is told instead.
 */
#include "host/sysop/sysop_key_gate.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/keyboard.h"

namespace host {
namespace {

struct GateCase {
  const char* name;
  bool shellAllowed;
  std::vector<uint8_t> pressed;
  std::vector<uint8_t> passed;
  int refusals;
};
void PrintTo(const GateCase& c, std::ostream* os) {
  *os << c.name;
}

class GateOfTheSysopsKeys : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateOfTheSysopsKeys, PassesAllButARefusedShell) {
  std::vector<uint8_t> passed;
  int refusals = 0;
  SysopKeyGate gate([&](uint8_t code) { passed.push_back(code); }, [&] { ++refusals; });
  // Set before the first key, as the gate judges keys by it.
  gate.AllowShell(GetParam().shellAllowed);
  for (uint8_t code : GetParam().pressed)
    gate.Press(code);
  EXPECT_EQ(passed, GetParam().passed);
  EXPECT_EQ(refusals, GetParam().refusals);
}

constexpr uint8_t kAltD = pc::scan::kAltD, kF9 = pc::scan::kF9, kF10 = pc::scan::kF10;

// The shell key is a 0 followed by kAltD, and a refusal must swallow both bytes: a 0 let through
// would join with the 'b' after it into another extended key. In the third case 'd' and 0x20 have
// no 0 before them and pass as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Keys, GateOfTheSysopsKeys,
    ::testing::Values(GateCase{"ShellAllowed", true, {'a', 0, kAltD, 'b'}, {'a', 0, kAltD, 'b'}, 0},
                      GateCase{"ShellRefused", false, {'a', 0, kAltD, 'b'}, {'a', 'b'}, 1},
                      GateCase{"OtherKeysPassWhereTheShellIsRefused",
                               false,
                               {0, kF9, 0, kF10, 'd', 0x20},
                               {0, kF9, 0, kF10, 'd', 0x20},
                               0},
                      GateCase{"RefusedTwice", false, {0, kAltD, 0, kAltD}, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
