// The door server's settings, from its command line and its settings file.
#include "server/serve_options.h"

#include <gtest/gtest.h>

#include "support/param_name.h"

#include <filesystem>
#include <fstream>

namespace server {
namespace {

// Gives each test its own temporary directory with a valid door.cfg in it, so a test writes a file
// only when it needs different content. Files go by plain name, and writing a name again replaces
// the earlier one.
class ServeOptionsTest : public testing::Test {
 protected:
  ServeOptionsTest() {
    // mkdtemp replaces the six X characters inside the buffer it is given, so the pattern has to
    // be a writable string and not a literal.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "serve-options-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    Write("door.cfg", "RLOGIN\r\n\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
  }
  ~ServeOptionsTest() override { std::filesystem::remove_all(dir_); }

  // The temporary stream is closed at the end of its statement, so the content is on disk before
  // the path is returned to the caller.
  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name) << content;
    return (dir_ / name).string();
  }
  // Surrounds the options under test with the fixed words: Parse({"--nodes", "0"}) parses --serve,
  // --nodes, 0 and the path of door.cfg, which has to come last.
  ServeOptions Parse(std::vector<std::string> options) {
    options.insert(options.begin(), "--serve");
    options.push_back((dir_ / "door.cfg").string());
    return ParseServeOptions(options);
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(ServeOptionsTest, WithoutOptionsServesLoopbackOn32Nodes) {
  const ServeOptions options = Parse({});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(ShownAddress(options.listen.host, options.listen.port), "127.0.0.1:5513");
  EXPECT_EQ(options.nodes, 32);
  EXPECT_EQ(options.perAddress, 4);
  EXPECT_EQ(options.logPath, "");
}

struct Listen {
  const char* given;
  const char* shown;
};
void PrintTo(const Listen& c, std::ostream* os) {
  *os << c.given;
}

class ListenAddressTest : public ServeOptionsTest, public testing::WithParamInterface<Listen> {};

TEST_P(ListenAddressTest, IsReadAsGiven) {
  const ServeOptions options = Parse({"--listen", GetParam().given});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(ShownAddress(options.listen.host, options.listen.port), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ListenAddressTest,
    testing::Values(Listen{"0.0.0.0:23", "0.0.0.0:23"}, Listen{"[::1]:5513", "[::1]:5513"},
                    Listen{"[::]:0", "[::]:0"}, Listen{"6000", "127.0.0.1:6000"}),
    [](const testing::TestParamInfo<Listen>& info) { return ParamName(info.param.given); });

struct Mistake {
  std::vector<std::string> options;
  const char* error;
};
void PrintTo(const Mistake& c, std::ostream* os) {
  *os << c.error;
}

class ServeMistakeTest : public ServeOptionsTest, public testing::WithParamInterface<Mistake> {};

TEST_P(ServeMistakeTest, IsNamed) {
  // Only a part of the message is compared, so its other wording may change. Parse runs a second
  // time just to show the whole text on failure.
  EXPECT_NE(Parse(GetParam().options).error.find(GetParam().error), std::string::npos)
      << Parse(GetParam().options).error;
}

// The rows cover a host name where digits are needed, a missing colon after the bracket, a port
// above 65535, counts below the range or not numeric, and names refused or unknown in server mode.
INSTANTIATE_TEST_SUITE_P(
    Options, ServeMistakeTest,
    testing::Values(Mistake{{"--listen", "localhost:23"}, "listen: a numeric ADDRESS:PORT"},
                    Mistake{{"--listen", "[::1]23"}, "listen: a numeric ADDRESS:PORT"},
                    Mistake{{"--listen", "1.2.3.4:70000"}, "listen: a numeric ADDRESS:PORT"},
                    Mistake{{"--nodes", "0"}, "nodes: a number from 1 to 999"},
                    Mistake{{"--per-address", "x"}, "per-address: a number from 1 to 999"},
                    Mistake{{"--node", "3"}, "node: the server gives each caller"},
                    Mistake{{"--level", "-1"}, "level: a level is a number"},
                    Mistake{{"--colour", "red"}, "unknown setting 'colour'"}),
    [](const testing::TestParamInfo<Mistake>& info) {
      return ParamName(info.param.options[0] + " " + info.param.options[1]);
    });

// Both sources set nodes, and the command line's 12 beats the file's 8, while the other values
// come from the file. The 5 given to DoorArguments becomes the --node value. No source sets the 60
// minutes, so that is the default.
TEST_F(ServeOptionsTest, TheFileSetsWhatTheCommandLineDoesNot) {
  const std::string file =
      Write("server.cfg", "listen = 0.0.0.0:2513\nnodes = 8\nper-address = 2\nlevel = 30\n");
  const ServeOptions options = Parse({"--settings", file, "--nodes", "12"});
  ASSERT_EQ(options.error, "");
  EXPECT_EQ(ShownAddress(options.listen.host, options.listen.port), "0.0.0.0:2513");
  EXPECT_EQ(options.nodes, 12);
  EXPECT_EQ(options.perAddress, 2);
  EXPECT_EQ(DoorArguments(options, 5),
            (std::vector<std::string>{"--rlogin", "--level", "30", "--minutes", "60", "--node", "5",
                                      options.configPath}));
}

// The first line is valid on purpose: the message has to count lines from 1 and name the second.
TEST_F(ServeOptionsTest, AFileMistakeNamesItsLine) {
  const std::string file = Write("server.cfg", "nodes = 8\nnodes = many\n");
  EXPECT_NE(Parse({"--settings", file}).error.find("line 2: nodes: a number"), std::string::npos);
}

// Overwrites the fixture's door.cfg before parsing, which shows that ParseServeOptions reads the
// configuration file itself and checks its first line.
TEST_F(ServeOptionsTest, AnotherBoardTypeIsRefused) {
  Write("door.cfg", "GAP\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
  EXPECT_NE(Parse({}).error.find("RLOGIN on line 1"), std::string::npos);
}

}  // namespace
}  // namespace server
