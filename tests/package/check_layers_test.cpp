// scripts/check-layers refuses an include that points up the stack, however it is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/door_process.h"

namespace {

namespace fs = std::filesystem;

class CheckLayers : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = SCRIVLET_SOURCE_DIR;
    fs::create_directories(copy_.path() / "scripts");
    fs::copy(source / "scripts/check-layers", copy_.path() / "scripts/check-layers");
    fs::copy(source / "src", copy_.path() / "src", fs::copy_options::recursive);
  }

  void Append(const std::string& file, const std::string& line) const {
    std::ofstream(copy_.path() / "src" / file, std::ios::app) << line << "\n";
  }

  std::string Run() const {
    return e2e::CommandOutput("'" + (copy_.path() / "scripts/check-layers").string() + "' 2>&1");
  }

  e2e::ScratchDir copy_;
};

TEST_F(CheckLayers, PassesTheTreeAsItIs) {
  EXPECT_EQ(Run(), "");
}

struct Planted {
  const char* name;
  const char* file;
  const char* line;
};
void PrintTo(const Planted& c, std::ostream* os) {
  *os << c.name;
}

class CheckLayersRefuses : public CheckLayers, public testing::WithParamInterface<Planted> {};

TEST_P(CheckLayersRefuses, AnIncludeThatPointsUp) {
  Append(GetParam().file, GetParam().line);
  const std::string output = Run();
  EXPECT_NE(output.find(std::string("src/") + GetParam().file), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Includes, CheckLayersRefuses,
    testing::Values(
        Planted{"WrittenWithDotDot", "pc/uart.cpp", "#include \"../host/door_host/linux_host.h\""},
        Planted{"FromThePcToTheHost", "pc/uart.cpp", "#include \"host/line/host_line.h\""},
        Planted{"BesideTheFileAndUp", "serial/com_port.cpp", "#include \"../input/key_input.h\""},
        Planted{"BetweenRooms", "host/line/host_line.cpp",
                "#include \"host/console/console_server.h\""},
        Planted{"BetweenRoomsWithDotDot", "host/system/host_wait.cpp",
                "#include \"../charset/cp437.h\""},
        Planted{"SystemHeaderInAPcHeader", "pc/uart.h", "#include <sys/stat.h>"},
        Planted{"SystemHeaderInAPcSource", "pc/machine.cpp", "#include <unistd.h>"}),
    [](const testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

}  // namespace
