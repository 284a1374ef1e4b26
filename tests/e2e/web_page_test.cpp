// The board's web page from the real binary (--html, and SCRIVLET_HTML after a caller's post),
// read by a real browser: Debian's headless Chromium, which dumps the page's DOM as it made it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kBrowserMs = 60000;

// What a run of the binary wrote and how it ended.
struct Ran {
  std::optional<int> exitCode;
  std::string out;
  std::string err;
};

Ran RunScrivlet(const ScratchDir& dir, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {}) {
  int out[2], err[2];
  pipe2(out, O_CLOEXEC);
  pipe2(err, O_CLOEXEC);
  DoorOptions options;
  options.arguments = arguments;
  options.directory = dir.path();
  options.environment = environment;
  options.standardOutput = out[1];
  options.standardError = err[1];
  DoorProcess door(options);
  close(out[1]);
  close(err[1]);
  Ran ran;
  Transcript output(out[0]), errors(err[0]);
  output.ReadToEnd(kStepMs);
  errors.ReadToEnd(kStepMs);
  ran.exitCode = door.Wait(kStepMs);
  ran.out = output.text();
  ran.err = errors.text();
  close(out[0]);
  close(err[0]);
  return ran;
}

// The page as the browser made it of the file: its DOM, scripts run, as text.
std::string BrowserDom(const fs::path& page) {
  std::string profile = (fs::temp_directory_path() / "scrivlet-browser-XXXXXX").string();
  if (!mkdtemp(profile.data())) return "";
  const std::string command =
      "timeout " + std::to_string(kBrowserMs / 1000) +
      " chromium --headless --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --user-data-dir='" +
      profile + "'" + (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom 'file://" +
      page.string() + "' 2>/dev/null";
  const std::string dom = CommandOutput(command);
  fs::remove_all(profile);
  return dom;
}

std::string Unescaped(std::string text) {
  for (const auto& [entity, ch] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&#39;", "'"}, std::pair{"&nbsp;", " "}, std::pair{"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(entity), ch);
  return text;
}

// What a reader of the page reads in the DOM's body.
std::string BodyText(const std::string& dom) {
  const std::size_t body = dom.find("<body");
  if (body == std::string::npos) return "";
  return Unescaped(std::regex_replace(dom.substr(body), std::regex("<[^>]*>"), ""));
}

std::string WithoutPolicy(const std::string& page) {
  return std::regex_replace(page, std::regex("<meta http-equiv=\"Content-Security-Policy\"[^>]*>"),
                            "");
}

// The board's last line: 80 double rules.
std::string ClosingRule() {
  std::string rule;
  for (int column = 0; column < 80; ++column)
    rule += "\u2550";
  return rule;
}

class WebPage : public ::testing::Test {
 protected:
  WebPage() { dir.WriteBoard(); }

  // scrivlet --html door.cfg, kept as a file of the scratch directory.
  fs::path WrittenPage(const std::string& name = "board.html") {
    const Ran ran = RunScrivlet(dir, {"--html", "door.cfg"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    dir.Write(name, ran.out);
    return dir.path() / name;
  }

  ScratchDir dir;
};

const std::string kHostilePosts =
    "Mal</pre><script>document.title='ran'</script>\r\n"
    "<script>document.body.setAttribute('data-ran','1')</script>\r\n"
    "<img src=x onerror=\"document.body.setAttribute('data-ran','2')\">\r\n";

TEST_F(WebPage, ShowsThePostsInOrderAndRunsNothingOfThem) {
  dir.Write("door.cfg", "GAP\r\n.\r\nSam Sysop\r\nThe <Night> & Owl Board\r\n0\r\n");
  dir.Write("scriv.dat", "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n" + kHostilePosts +
                             "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n");
  const fs::path page = WrittenPage();
  // Without its policy, the page's own escaping alone keeps the posts inert.
  dir.Write("unguarded.html", WithoutPolicy(dir.Read("board.html")));
  for (const fs::path& shown : {page, dir.path() / "unguarded.html"}) {
    const std::string dom = BrowserDom(shown);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "the browser made no page of " << shown;
    EXPECT_EQ(dom.find("data-ran=\""), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<title>The &lt;Night&gt; &amp; Owl Board</title>"), std::string::npos)
        << dom;
    const std::string text = BodyText(dom);
    const std::vector<std::string> inOrder = {
        "From: Ada Lovelace ",
        "First post.",
        "The engine runs.",
        "From: Mal</pre><script>document.title='ran'</script> ",
        "<script>document.body.setAttribute('data-ran','1')</script>",
        "<img src=x onerror=\"document.body.setAttribute('data-ran','2')\">",
        "From: Grace Hopper ",
        "Found a moth.",
        "Taped it in the log.",
        ClosingRule()};
    std::size_t at = 0;
    for (const std::string& part : inOrder) {
      const std::size_t found = text.find(part, at);
      ASSERT_NE(found, std::string::npos) << part << " in\n" << text;
      at = found + part.size();
    }
  }
}

// The colours the browser gives each run of the board, by a probe of the test's own added to
// the page (in place of its policy, which would refuse it): "text|colour|background" a line.
std::string ComputedColours(const fs::path& page, const ScratchDir& dir) {
  const std::string probe =
      "<script>var out=[];document.querySelectorAll('pre span').forEach(function(s){"
      "var c=getComputedStyle(s);out.push(s.textContent+'|'+c.color+'|'+c.backgroundColor)});"
      "var p=document.createElement('pre');p.id='probe';p.textContent=out.join('\\n');"
      "document.body.appendChild(p);</script></body>";
  std::string probed = WithoutPolicy(dir.Read(page.filename().string()));
  probed.replace(probed.find("</body>"), 7, probe);
  dir.Write("probed.html", probed);
  const std::string dom = BrowserDom(dir.path() / "probed.html");
  std::smatch found;
  if (!std::regex_search(dom, found, std::regex("<pre id=\"probe\">([^<]*)</pre>"))) return "";
  return Unescaped(found[1]);
}

TEST_F(WebPage, ShowsEachPartInTheSettingsColours) {
  // Rules blue, label yellow, name 28 (light red on blue, as the door sets it), text green.
  dir.Write("svcfg.cfg", "0\r\n1\r\n14\r\n28\r\n2\r\n20\r\n");
  const std::string colours = ComputedColours(WrittenPage(), dir);
  ASSERT_FALSE(colours.empty()) << "the probe did not run";
  const std::string black = "rgb(0, 0, 0)";
  for (const std::string& run : std::vector<std::string>{
           "\u2550\u2550\u2550\u2550\u2550\u2550 |rgb(0, 0, 170)|" + black,
           "From: |rgb(255, 255, 85)|" + black,
           "Ada Lovelace |rgb(255, 85, 85)|rgb(0, 0, 170)",
           "First post.|rgb(0, 170, 0)|" + black,
           "Taped it in the log.|rgb(0, 170, 0)|" + black,
       })
    EXPECT_NE(colours.find(run + "\n"), std::string::npos) << run << " in\n" << colours;
}

class DoorWithPage : public RemoteCaller {
 protected:
  DoorWithPage() {
    fs::create_directory(dir.path() / "www");
    options.environment["SCRIVLET_HTML"] = (dir.path() / "www" / "board.html").string();
  }
  std::vector<std::string> WebEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "www"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(DoorWithPage, RewritesThePageAfterTheCallersPost) {
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  ExpectThePostSaved(*door, {caller});
  close(caller);
  const std::string page = dir.Read("www/board.html");
  EXPECT_NE(page.find("Hello from the e2e test"), std::string::npos) << page;
  EXPECT_EQ(page, RunScrivlet(dir, {"--html", "door.cfg"}).out);
  EXPECT_EQ(WebEntries(), std::vector<std::string>{"board.html"});
}

TEST_F(DoorWithPage, APageThatCannotBeWrittenIsToldAndTheDoorGoesOn) {
  dir.Write("www/board.html", "the old page");
  // Room for the post file, not for the page.
  options.fileSizeLimit = 1024;
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  ExpectThePostSaved(*door, {caller});
  close(caller);
  const std::string errors = Errors();
  EXPECT_NE(errors.find("scrivlet: The board's web page " + dir.path().string() +
                        "/www/board.html was not written (cannot write: File too large)"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("post saved"), std::string::npos) << errors;
  EXPECT_EQ(dir.Read("www/board.html"), "the old page");
  EXPECT_EQ(WebEntries(), std::vector<std::string>{"board.html"});
}

TEST(SysopsPage, APageThatCannotBeWrittenIsToldOnTheSysopsTerminal) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.Write("www/board.html", "the old page");
  // Room for the post file, not for the page.
  TmuxSession terminal(dir.path().string(),
                       "ulimit -f 1; SCRIVLET_HTML=www/board.html " + LocalLogonCommand(), 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  terminal.Text("Sam Sysop");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  terminal.Text("y");
  ASSERT_TRUE(terminal.WaitForScreen("Begin your 2 line Scrivlet")) << terminal.Screen();
  terminal.Text("From the console");
  terminal.Keys("Enter");
  terminal.Text("and its second line");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("save this Scrivlet?")) << terminal.Screen();
  terminal.Text("y");
  EXPECT_EQ(terminal.WaitForEnd(), 0);
  // Told on the terminal once the door has given it back, below its last screen.
  const std::string told = terminal.ScreenAndHistory();
  EXPECT_NE(told.find("scrivlet: The board's web page www/board.html was not written"),
            std::string::npos)
      << told;
  EXPECT_NE(dir.Read("scriv.dat").find("From the console"), std::string::npos);
  EXPECT_EQ(dir.Read("www/board.html"), "the old page");
}

struct BadPageCase {
  const char* name;
  std::string value;  // "DIR" stands for the scratch directory
  std::string told;
};

void PrintTo(const BadPageCase& c, std::ostream* os) {
  *os << c.name;
}

class BadPageSetting : public ::testing::TestWithParam<BadPageCase> {
 protected:
  BadPageSetting() {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
    fs::create_directory(dir.path() / "www");
  }
  std::map<std::string, std::string> Environment() const {
    return {{"SCRIVLET_HTML",
             std::regex_replace(GetParam().value, std::regex("DIR"), dir.path().string())}};
  }
  ScratchDir dir;
};

INSTANTIATE_TEST_SUITE_P(
    Settings, BadPageSetting,
    ::testing::Values(
        BadPageCase{"Empty", "", "SCRIVLET_HTML is set but empty"},
        BadPageCase{"ADirectory", "DIR/www", "SCRIVLET_HTML=DIR/www is a directory"},
        BadPageCase{"ADirectoryBySlash", "DIR/new/", "SCRIVLET_HTML=DIR/new/ is a directory"},
        BadPageCase{"InADirectoryThatIsNotThere", "DIR/gone/board.html",
                    "SCRIVLET_HTML=DIR/gone/board.html: the directory DIR/gone does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(BadPageSetting, EndsTheDoorAtStartAndIsToldByCheck) {
  const std::string told =
      std::regex_replace(GetParam().told, std::regex("DIR"), dir.path().string());
  const Ran run = RunScrivlet(dir, {"door.cfg"}, Environment());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("scrivlet: " + told), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("scriv.dat"), kBoardPosts);
  const Ran check = RunScrivlet(dir, {"--check", "door.cfg"}, Environment());
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("Error: " + told), std::string::npos) << check.out;
}

TEST(WebPageCheck, ToldByCheckWhenItIsSet) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 38400, 20);
  const std::string page = (dir.path() / "board.html").string();
  const Ran check = RunScrivlet(dir, {"--check", "door.cfg"}, {{"SCRIVLET_HTML", page}});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("Web page: " + page + ", rewritten after every saved post\n"),
            std::string::npos)
      << check.out;
}

struct PageCommandCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> arguments;
  std::string told;
};

void PrintTo(const PageCommandCase& c, std::ostream* os) {
  *os << c.name;
}

class PageCommandFailure : public ::testing::TestWithParam<PageCommandCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCommandFailure,
    ::testing::Values(PageCommandCase{"NoConfiguration",
                                      {},
                                      {"--html", "none.cfg"},
                                      "scrivlet: \u25A0 ERROR: Unable to open file 'none.cfg'!"},
                      PageCommandCase{"ASettingThatIsNoNumber",
                                      {{"svcfg.cfg", "0\r\nblue\r\n"}},
                                      {"--html", "door.cfg"},
                                      "scrivlet: File error 106"},
                      PageCommandCase{
                          "NoConfigurationNamed", {}, {"--html"}, "Usage: scrivlet --html CONFIG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PageCommandFailure, WritesNoPageAndTellsWhy) {
  ScratchDir dir;
  dir.WriteBoard();
  for (const auto& [name, content] : GetParam().files)
    dir.Write(name, content);
  const Ran ran = RunScrivlet(dir, GetParam().arguments);
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(ran.err.find(GetParam().told), std::string::npos) << ran.err;
}

}  // namespace
}  // namespace e2e
