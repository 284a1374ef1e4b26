// The board's web page: laid out as the door's screen shows the board, in the settings' colours,
// every text escaped, and nothing in it that a browser would run.
#include "host/start/board_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/board_test.h"
#include "host/charset/cp437.h"

namespace {

// The text of the board in the page, as a reader of the page sees it, one line a line.
std::vector<std::string> BoardLines(const std::string& page) {
  // Cuts out what lies between the opening pre tag's newline and the closing tag.
  const std::string open = "<pre class=\"board\">\n";
  const std::size_t from = page.find(open) + open.size();
  std::string text = page.substr(from, page.find("</pre>") - from);
  // Tags go before the entities are decoded. The other way round, an escaped "&lt;b&gt;" would
  // first become "<b>" and then be stripped as if it were markup.
  text = std::regex_replace(text, std::regex("<[^>]*>"), "");
  // The ampersand is decoded last. A post that says "&lt;" stands in the page as "&amp;lt;";
  // decoding "&amp;" first would turn it into "&lt;" and then wrongly into "<".
  for (const auto& [entity, ch] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(entity), ch);
  std::vector<std::string> lines;
  // A line counts once its newline is found, so text after the last newline is left out.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

std::string WithoutTrailingBlanks(std::string text) {
  // For an empty or all-blank text the search gives npos, and adding 1 wraps it to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Connects the caller and sets the default settings before a test's body runs, so a test changes
// just the settings it is about.
class BoardPageTest : public BoardTest {
 protected:
  BoardPageTest() {
    ConnectCaller();
    UseDefaultSettings();
  }

  std::string Page() {
    std::string page;
    // This has to be EXPECT: ASSERT returns without a value and does not compile in a function
    // that returns a string. After a failure the caller still gets the page, possibly empty.
    EXPECT_EQ(Run([&page] { page = host::BoardPage(host::CurrentBoard()); }), std::nullopt);
    return page;
  }
};

struct LayoutCase {
  const char* name;
  // The content of scriv.dat: three CRLF lines a post, the name and then two lines of text. Empty
  // means that no file is written.
  std::string posts;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixture already derives from a gtest test class through BoardPageTest, so the parameter
// comes in through WithParamInterface rather than TestWithParam.
class PageLayout : public BoardPageTest, public ::testing::WithParamInterface<LayoutCase> {};

// Two posts at most: the door pauses after the third.
INSTANTIATE_TEST_SUITE_P(
    Boards, PageLayout,
    ::testing::Values(
        LayoutCase{"ShortPosts",
                   "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
                   "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n"},
        LayoutCase{"NameOf65Bytes", std::string(65, 'n') + "\r\nat the edge\r\nof the row\r\n"},
        LayoutCase{"NameOf70BytesRunsOntoTheNextRow",
                   std::string(70, 'n') + "\r\npast the edge\r\n\r\n"},
        LayoutCase{"LinesOf80BytesAndLonger",
                   "Wide\r\n" + std::string(80, 'a') + "\r\n" + std::string(100, 'b') + "\r\n"},
        LayoutCase{"EmptyLinesAndAShortLastPost", "Quiet\r\n\r\n\r\nCut short\r\nonly one\r\n"},
        LayoutCase{"ControlBytesAndThePcsGlyphs",
                   "Bell\a and \x1B[31mescape\r\ncaf\x82 \xB0\xB1\xB2 \x9C 3\r\n\x01\x02|\r\n"},
        LayoutCase{"MarkupInPosts",
                   "<b>Bold</b>\r\n<script>alert(1)</script>\r\n"
                   "<img src=x onerror=\"alert('1')\"> & &amp;\r\n"},
        LayoutCase{"NoPostFileShowsNothing", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PageLayout, ShowsTheRowsTheDoorsScreenShows) {
  if (!GetParam().posts.empty()) WriteFile("scriv.dat", GetParam().posts);
  // The door draws the board first and the page is made from the same file, so the screen itself
  // is the expected value and no layout is written down here.
  ASSERT_EQ(Run([] { ShowBoard(); }), std::nullopt);
  const std::vector<std::string> lines = BoardLines(Page());
  ASSERT_LE(lines.size(), 22u);
  // Screen rows count from 1 and the page's lines from 0. The screen holds CP437 bytes, so a row
  // is converted to UTF-8 before it is compared; blanks that pad the page's line do not count.
  for (std::size_t row = 0; row < lines.size(); ++row)
    EXPECT_EQ(WithoutTrailingBlanks(lines[row]), host::Cp437ToUtf8(Row(static_cast<int>(row) + 1)))
        << "row " << row + 1;
  // The row after the page's last line must be empty on the screen. Without this, a page that left
  // out the board's last rows would pass.
  EXPECT_EQ(Row(static_cast<int>(lines.size()) + 1), "");
}

TEST(HtmlText, EscapesMarkupAndShowsThePcsCharactersAsUtf8) {
  // The input is CP437 and the output UTF-8. An "&amp;" already in the text is escaped again, so
  // the reader sees what was typed, and control bytes come out as the PC's glyphs: 0x01 as a
  // smiling face.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b &amp;", "a &amp; b &amp;amp;"},
      {"\"quoted\" and 'single'", "&quot;quoted&quot; and &#39;single&#39;"},
      {"caf\x82 na\x8Bve", "caf\u00E9 na\u00EFve"},
      {"\xC9\xCD\xBB \xB0\xDB \xE1\xE3", "\u2554\u2550\u2557 \u2591\u2588 \u00DF\u03C0"},
      {"\x01\x02\x7F", "\u263A\u263B\u2302"},
  };
  for (const auto& [cp437, html] : cases)
    EXPECT_EQ(host::HtmlText(cp437), html) << cp437;
}

// The CSS of the classes the page gives the run that holds text.
struct RunColours {
  // Both colours stay empty when no run or rule is found, which then fails against an expected
  // "#rrggbb".
  std::string foreground;
  std::string background;
  bool blinks = false;
};

// Gives what stands between the braces of a class's rule, or an empty string when there is none.
// The rule must begin its line. The class name goes into the pattern as it is, so it must hold no
// regex characters.
std::string RuleOf(const std::string& page, const std::string& cssClass) {
  std::smatch found;
  if (!std::regex_search(page, found, std::regex("\\n\\." + cssClass + "\\{([^}]*)\\}"))) return "";
  return found[1];
}

// Finds the span that holds exactly this text, then gathers the colours from the rules of its
// classes. The text must match to the last blank, hence "From: " in the test below, and is itself
// read as a pattern.
RunColours ColoursOf(const std::string& page, const std::string& text) {
  std::smatch found;
  RunColours colours;
  if (!std::regex_search(page, found, std::regex("<span class=\"([^\"]*)\">" + text + "</span>")))
    return colours;
  const std::string classes = found[1];
  std::smatch each;
  // Takes one class name at a time, letters with digits after them, and goes on behind the match.
  for (auto it = classes.cbegin();
       std::regex_search(it, classes.cend(), each, std::regex("[a-z]+[0-9]*"));
       it = each.suffix().first) {
    const std::string rule = RuleOf(page, each[0]);
    // The numbers are the lengths of the prefixes: 6 for "color:", 17 for "background-color:". The
    // test is on the start of the rule, so a background is not taken for a foreground.
    if (rule.starts_with("color:")) colours.foreground = rule.substr(6);
    if (rule.starts_with("background-color:")) colours.background = rule.substr(17);
    if (rule.starts_with("animation:")) colours.blinks = true;
  }
  return colours;
}

struct ColourCase {
  // A PC attribute: the low four bits are the foreground, the next three the background, the top
  // bit blink. 0x1C is 12 on 1, light red on blue; 0x8A is 10 on 0 with blink.
  int16_t colour;
  RunColours shown;  // the PC's colour card: the foreground, the background, blink
};

TEST_F(BoardPageTest, ColoursEachPartAsTheSettingsSayAsTheDoorSetsThem) {
  const std::vector<ColourCase> cases = {
      {0, {"#000000", "#000000"}},          {1, {"#0000aa", "#000000"}},
      {4, {"#aa0000", "#000000"}},          {6, {"#aa5500", "#000000"}},
      {7, {"#aaaaaa", "#000000"}},          {8, {"#555555", "#000000"}},
      {12, {"#ff5555", "#000000"}},         {14, {"#ffff55", "#000000"}},
      {15, {"#ffffff", "#000000"}},         {0x1C, {"#ff5555", "#0000aa"}},  // light red on blue
      {0x8A, {"#55ff55", "#000000", true}},  // bright green, blinking
  };
  WriteFile("scriv.dat", "Ada Lovelace\r\nFirst post.\r\nSecond line.\r\n");
  for (const ColourCase& c : cases) {
    // The other parts keep colours of their own while the name's changes: label 10 must stay
    // #55ff55 and text 11 #55ffff. A name colour that ran on into its neighbours would show there.
    settings.ruleColor = 9;
    settings.labelColor = 10;
    settings.nameColor = c.colour;
    settings.textColor = 11;
    const std::string page = Page();
    for (const auto& [text, expected] :
         {std::pair{"Ada Lovelace ", c.shown},
          std::pair{"From: ", RunColours{"#55ff55", "#000000"}},
          std::pair{"First post.", RunColours{"#55ffff", "#000000"}}}) {
      const RunColours shown = ColoursOf(page, text);
      EXPECT_EQ(shown.foreground, expected.foreground) << c.colour << " " << text;
      EXPECT_EQ(shown.background, expected.background) << c.colour << " " << text;
      EXPECT_EQ(shown.blinks, expected.blinks) << c.colour << " " << text;
    }
  }
}

TEST_F(BoardPageTest, HoldsOnlyItsOwnElementsAndForbidsScripts) {
  // The name tries to close the title and open a script; the posts below try the same with the pre
  // element, an event handler and a link.
  session.bbsName = "The <Night> & \"Owl\" Board</title><script>alert(1)</script>";
  WriteFile("scriv.dat",
            "</pre><script>alert(1)</script>\r\n<img src=x onerror=alert(1)>\r\n"
            "<a href=\"javascript:alert(1)\">x</a><style>*{}</style>\r\n");
  const std::string page = Page();
  std::set<std::string> elements;
  // Takes the name behind each "<" with its "!" or "/", so "</pre>" gives "/pre". Escaped text has
  // no "<" left, so an element of the posts gets into the set only if it was not escaped.
  const std::regex tag("<([!/]?[A-Za-z0-9]*)");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator();
       ++it)
    elements.insert((*it)[1]);
  EXPECT_EQ(elements, (std::set<std::string>{"!DOCTYPE", "html", "/html", "head", "/head", "meta",
                                             "title", "/title", "style", "/style", "body", "/body",
                                             "h1", "/h1", "pre", "/pre", "span", "/span"}));
  // The search text stops after the first directive, so the policy may go on with others.
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"),
            std::string::npos);
  EXPECT_NE(page.find("<title>The &lt;Night&gt; &amp; &quot;Owl&quot; Board&lt;/title&gt;"),
            std::string::npos);
}

}  // namespace
