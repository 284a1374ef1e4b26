#include "host/start/board_page.h"

#include <array>

#include "door/session.h"
#include "host/charset/cp437.h"
#include "terminal/output.h"

namespace host {

namespace {

constexpr int kScreenColumns = 80;

// The PC's sixteen text colours as its colour card shows them.
constexpr std::array<std::string_view, 16> kPcColours = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// The characters that mean something in HTML's text and attributes.
const char* EntityOf(char ch) {
  switch (ch) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

// Classes f0-f15 for the foreground, b0-b7 for the background, k for blink.
std::string ColourStyles() {
  std::string styles;
  for (int colour = 0; colour < 16; ++colour) {
    const std::string number = std::to_string(colour);
    styles += ".f" + number + "{color:" + std::string(kPcColours[colour]) + "}\n";
    if (colour < 8)
      styles += ".b" + number + "{background-color:" + std::string(kPcColours[colour]) + "}\n";
  }
  return styles + ".k{animation:k 1s step-end infinite}\n@keyframes k{50%{color:transparent}}\n";
}

// A colour of the settings as the door sets it: the attribute DoorSetColor makes of it as a
// foreground on black.
std::string ColourClasses(int16_t colour) {
  const uint8_t attribute = ColorAttribute(colour, 0);
  // Built in steps: GCC 12 warns falsely of an overlap in a literal added before a temporary.
  std::string classes = "f";
  classes += std::to_string(attribute & 0x0F);
  classes += " b";
  classes += std::to_string((attribute >> 4) & 0x07);
  if (attribute & 0x80) classes += " k";
  return classes;
}

// Runs of text laid out as on the door's screen, which starts the next row as soon as a row's
// 80th column is written: a line of 80 is followed by an empty row where a line end follows.
class ScreenText {
 public:
  void Write(const std::string& cp437, int16_t colour) {
    for (std::size_t at = 0; at < cp437.size();) {
      const std::size_t room = static_cast<std::size_t>(kScreenColumns - column_);
      const std::string piece = cp437.substr(at, room);
      html_ += "<span class=\"";
      html_ += ColourClasses(colour);
      html_ += "\">";
      html_ += HtmlText(piece);
      html_ += "</span>";
      column_ += static_cast<int>(piece.size());
      at += piece.size();
      if (column_ == kScreenColumns) EndLine();
    }
  }
  void WriteLine(const std::string& cp437, int16_t colour) {
    Write(cp437, colour);
    EndLine();
  }
  void EndLine() {
    html_ += "\n";
    column_ = 0;
  }
  const std::string& html() const { return html_; }

 private:
  std::string html_;
  int column_ = 0;
};

void WritePost(ScreenText& screen, const Post& stored, const AppSettings& colours) {
  const Post post = ShownPost(stored);
  const PostHeader header = HeaderOf(post.name);
  screen.Write(header.ruleBefore, colours.ruleColor);
  screen.Write(header.label, colours.labelColor);
  screen.Write(header.name, colours.nameColor);
  screen.Write(header.ruleAfter, colours.ruleColor);
  screen.WriteLine(post.firstLine, colours.textColor);
  screen.WriteLine(post.secondLine, colours.textColor);
}

std::string BoardText(const BoardView& board) {
  ScreenText screen;
  if (!board.postFileFound) return "";
  for (const Post& post : board.posts)
    WritePost(screen, post, board.colours);
  screen.WriteLine(std::string(kBoardWidth, kBoardRule), board.colours.ruleColor);
  return screen.html();
}

}  // namespace

std::string_view CssColor(int pcColor) {
  return kPcColours.at(static_cast<std::size_t>(pcColor));
}

std::string HtmlText(const std::string& cp437) {
  std::string html;
  for (const char ch : Cp437ToUtf8(cp437)) {
    if (const char* entity = EntityOf(ch))
      html += entity;
    else
      html += ch;
  }
  return html;
}

std::string BoardPage(const BoardView& board) {
  const std::string name = HtmlText(board.boardName);
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         name +
         "</title>\n"
         "<style>\n"
         "body{margin:0;padding:1em;background-color:#000000;color:#aaaaaa}\n"
         "h1{margin:0 0 1em;font:bold 1.2em monospace}\n"
         "pre{margin:0;font-family:monospace;line-height:1.2}\n" +
         ColourStyles() +
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<h1>" +
         name +
         "</h1>\n"
         "<pre class=\"board\">\n" +
         BoardText(board) +
         "</pre>\n"
         "</body>\n"
         "</html>\n";
}

BoardView CurrentBoard() {
  BoardView board;
  board.boardName = session.bbsName;
  board.colours = settings;
  board.postFileFound =
      ReadStoredPosts([&board](const Post& post) { board.posts.push_back(post); });
  return board;
}

}  // namespace host
