// wall.cfg read: its keys in any case with comments, and each error the sysop can make.
#include "wall/wall_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/door_test.h"

namespace {

// Configuration text goes straight into wall::ParseWallConfig, and the last tests let
// wall::ReadWallConfig find the file itself. Both give a reading that holds the settings together
// with a list of errors, so nothing is thrown and the tests look at the list before they trust the
// settings. A table pairs faulty texts with a part of the first error expected. The tests on files
// depend on the fixture's working directory, since ReadWallConfig takes no path.
TEST(WallConfig, AJamBoardOfThreeLines) {
  // A # begins a comment at the start of a line or after a value, and the blanks around the equals
  // sign may be left out.
  const wall::WallConfigReading reading = wall::ParseWallConfig(
      "# the echo\nADDRESS = 21:1/999.2\nJam = /bbs/msgs/fsx_dat\n"
      "area=FSX_DAT   # the data echo\n");
  ASSERT_EQ(reading.errors, std::vector<std::string>());
  const wall::WallConfig& config = reading.config;
  EXPECT_TRUE(config.joinsWall);
  // The parentheses are needed because the macro would otherwise take the commas between the
  // braces for separators of its arguments.
  EXPECT_EQ(config.address, (wall::FtnAddress{21, 1, 999, 2}));
  EXPECT_EQ(config.jam, "/bbs/msgs/fsx_dat");
  EXPECT_EQ(config.area, "FSX_DAT");
  // Without a source line the field stays unset, so the caller can tell that none was given.
  EXPECT_FALSE(config.source);
  EXPECT_EQ(config.name, PostSignature::kRealName);
}

TEST(WallConfig, APacketBoard) {
  const wall::WallConfigReading reading = wall::ParseWallConfig(
      "address = 21:1/999\noutbound = /bbs/in\nuplink = 21:1/100\npassword = secret\n"
      "inbound = /bbs/door\nsource = Board A\nname = Alias\n");
  ASSERT_EQ(reading.errors, std::vector<std::string>());
  // An address written without a point reads as point 0.
  EXPECT_EQ(reading.config.uplink, (wall::FtnAddress{21, 1, 100, 0}));
  EXPECT_EQ(reading.config.password, "secret");
  EXPECT_EQ(reading.config.inbound, "/bbs/door");
  EXPECT_EQ(reading.config.source, "Board A");
  EXPECT_EQ(reading.config.name, PostSignature::kAlias);
}

TEST(WallConfig, NameAloneJoinsNoWall) {
  // The name may be set on a board that joins no wall, so it does not call for an address; a jam
  // line without one is an error, as the table below shows.
  const wall::WallConfigReading reading = wall::ParseWallConfig("name = alias\n");
  EXPECT_EQ(reading.errors, std::vector<std::string>());
  EXPECT_FALSE(reading.config.joinsWall);
  EXPECT_EQ(reading.config.name, PostSignature::kAlias);
}

struct BadConfig {
  const char* name;
  const char* text;
  const char* error;
};
void PrintTo(const BadConfig& c, std::ostream* os) {
  *os << c.name;
}

// Each text has one fault, with the other needed keys present, so that the expected error is the
// first. The net 70000 is too large for a 16-bit number, and the password has nine characters
// where eight are allowed. Faults within a line give its number; a missing key has no line to
// name.
const BadConfig kBadConfigs[] = {
    {"UnknownKey", "address = 1:2/3\njam = b\ncolour = red\n", "line 3: unknown key \"colour\""},
    {"NoAddress", "jam = b\n", "address is required"},
    {"BadAddress", "address = 1:2\njam = b\n", "line 1: \"1:2\" is not an address"},
    {"AddressTooLarge", "address = 1:70000/3\njam = b\n", "is not an address"},
    {"NoWayOut", "address = 1:2/3\ninbound = in\n", "jam or outbound is required"},
    {"OutboundWithoutUplink", "address = 1:2/3\noutbound = out\n", "outbound needs uplink"},
    {"BadName", "name = handle\n", "line 1: name is \"handle\", not real or alias"},
    {"LongPassword", "address = 1:2/3\njam = b\npassword = 123456789\n", "longer than 8"},
    {"NoEquals", "address 1:2/3\n", "line 1: \"address 1:2/3\" is not a \"key = value\" line"},
    {"EmptyValue", "address = 1:2/3\njam =\n", "line 2: jam has no value"},
    {"ControlBytes", "address = 1:2/3\njam = a\x1b[2J\n", "line 2: jam holds control bytes"},
};

class BadConfigs : public ::testing::TestWithParam<BadConfig> {};

TEST_P(BadConfigs, AreErrorsThatSayWhere) {
  const wall::WallConfigReading reading = wall::ParseWallConfig(GetParam().text);
  // The lines below use errors[0], so the test must end here when the list is empty.
  ASSERT_FALSE(reading.errors.empty());
  EXPECT_NE(reading.errors[0].find(GetParam().error), std::string::npos) << reading.errors[0];
  EXPECT_TRUE(reading.errors[0].starts_with("wall.cfg")) << reading.errors[0];
}

INSTANTIATE_TEST_SUITE_P(WallConfig, BadConfigs, ::testing::ValuesIn(kBadConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

class WallConfigFile : public DoorTest {};

TEST_F(WallConfigFile, NoFileIsABoardAlone) {
  const wall::WallConfigReading reading = wall::ReadWallConfig();
  EXPECT_FALSE(reading.found);
  EXPECT_FALSE(reading.config.joinsWall);
}

TEST_F(WallConfigFile, IsFoundInAnyCase) {
  WriteFile("WALL.CFG", "address = 1:2/3\njam = b\n");
  // Where file names differ by case, "WALL.CFG" is not "wall.cfg", so the lookup has to compare
  // names without regard to case.
  EXPECT_TRUE(wall::ReadWallConfig().config.joinsWall);
}

TEST_F(WallConfigFile, OneThatDoesNotOpenIsAnError) {
  // A directory of that name exists but cannot be read as a file. Unlike a file without read
  // permission, this fails for root too.
  std::filesystem::create_directory(workDir / "wall.cfg");
  const wall::WallConfigReading reading = wall::ReadWallConfig();
  EXPECT_EQ(reading.errors,
            std::vector<std::string>{"wall.cfg is there but does not open for reading"});
}

}  // namespace
