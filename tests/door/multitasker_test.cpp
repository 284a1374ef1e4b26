/*
 * Sets up a simulated DOS host, lets DetectMultitasker name its kind and checks the calls
 * GiveUpTimeSlice then makes. Detection comes first in each case, so the recorded calls belong to
 * the host just found.
 */
#include "door/multitasker.h"

#include <gtest/gtest.h>

#include "door/session.h"
#include "support/door_test.h"

namespace {

struct HostCase {
  const char* name;
  bool desqview;
  // In this table only 3 counts as Windows; 0, 1, 2, 0x80 and 0xFF do not.
  uint8_t windowsAl;
  uint8_t major, minor;
  // 0 is no multitasker, 1 DESQview, 2 Windows, 3 OS/2 2.0 and 4 OS/2 2.1.
  uint16_t kind;
  std::vector<std::string> releaseCalls;
};
void PrintTo(const HostCase& c, std::ostream* os) {
  *os << c.name;
}

class MultitaskerTest : public DoorTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(MultitaskerTest, FindsTheHostAndReleasesThroughItsCall) {
  const HostCase& c = GetParam();
  machine.dos.desqviewPresent = c.desqview;
  machine.dos.windowsProbeAl = c.windowsAl;
  machine.dos.versionMajor = c.major;
  machine.dos.versionMinor = c.minor;
  EXPECT_EQ(DetectMultitasker(), c.kind);
  EXPECT_EQ(session.multitasker, c.kind);
  GiveUpTimeSlice();
  EXPECT_EQ(machine.dos.releaseCalls, c.releaseCalls);
}

const std::vector<std::string> kDesqviewRelease = {"int15:101A", "int15:1000", "int15:1025"};
const std::vector<std::string> kWindowsRelease = {"int2f:1680"};

// DESQview wins when Windows answers too. A DOS major version of 20 means OS/2 2.x: minor 9 still
// gives kind 3, minor 10 gives kind 4. Major 10 is not taken as a multitasker, so nothing is
// called.
INSTANTIATE_TEST_SUITE_P(
    Hosts, MultitaskerTest,
    ::testing::Values(HostCase{"None", false, 0, 5, 0, 0, {}},
                      HostCase{"Desqview", true, 0, 5, 0, 1, kDesqviewRelease},
                      HostCase{"DesqviewBeforeWindows", true, 3, 5, 0, 1, kDesqviewRelease},
                      HostCase{"Windows3", false, 3, 5, 0, 2, kWindowsRelease},
                      HostCase{"WindowsAl1", false, 1, 5, 0, 0, {}},
                      HostCase{"WindowsAl2", false, 2, 5, 0, 0, {}},
                      HostCase{"WindowsAl80", false, 0x80, 5, 0, 0, {}},
                      HostCase{"WindowsAlFF", false, 0xFF, 5, 0, 0, {}},
                      HostCase{"Os2v20", false, 0, 20, 0, 3, kWindowsRelease},
                      HostCase{"Os2v21", false, 0, 20, 30, 4, {"hlt:35CA"}},
                      HostCase{"Os2Minor9Is20", false, 0, 20, 9, 3, kWindowsRelease},
                      HostCase{"Os2Minor10Is21", false, 0, 20, 10, 4, {"hlt:35CA"}},
                      HostCase{"Os2v1", false, 0, 10, 10, 0, {}}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return info.param.name; });

}  // namespace
