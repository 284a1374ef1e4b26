#pragma once
// The board as one web page: its posts, oldest first, laid out and coloured as the door shows
// them on its 80-column screen, the PC's characters as UTF-8 and every text escaped. The page
// holds no script, and its Content-Security-Policy lets none run.
#include <string>
#include <string_view>
#include <vector>

#include "app/post_file.h"
#include "app/settings.h"

namespace host {

// The PC's text colour 0-15 (8-15 the bright ones) as a CSS colour.
std::string_view CssColor(int pcColor);
// A text of the PC's characters (code page 437) as the text of an HTML page.
std::string HtmlText(const std::string& cp437);

struct BoardView {
  std::string boardName;
  AppSettings colours;
  bool postFileFound = false;  // else the board shows nothing, not even its closing rule
  std::vector<Post> posts;     // as stored, in file order
};

std::string BoardPage(const BoardView& board);
// The board of the current PC: the posts of the post file as the door reads them, in the
// loaded settings' colours, under the configuration's board name. A failed read ends the
// program as it ends the board.
BoardView CurrentBoard();

}  // namespace host
