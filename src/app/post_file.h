#pragma once
// The post file "scriv.dat": three CR LF lines per post (name, two text lines), oldest first.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "pc/file_release.h"

inline constexpr const char* kPostFileName = "scriv.dat";

struct Post {
  std::string name;
  std::string firstLine;
  std::string secondLine;
};

struct PostTable {
  Post newPost;  // the caller's post, held apart from the posts read from the file
  // The newest posts of the file while it is rewritten, oldest first: only the posts that stay
  // are read, so a file of any length needs no more room.
  std::array<Post, kMostPostsKept> kept{};
  int16_t keptCount = 0;
  int16_t newPostSlot = 0;  // posts shown + 1 (at most 32767); 0 when there was no post file
  int16_t postsSincePause = 0;
};

extern PostTable postTable;

// The board's rule glyph (0xCD), and the width of the rule that closes the board.
inline constexpr char kBoardRule = '\xCD';
inline constexpr int kBoardWidth = 80;

// A stored post as the board shows it: the name cut to 79 bytes, the lines to 80, control bytes
// as blanks.
Post ShownPost(const Post& stored);
// A post's header as the board writes it, one part a colour (rule, label, name, rule): 80
// columns for a shown name of up to 65 bytes, past them for a longer one.
struct PostHeader {
  std::string ruleBefore;
  std::string label;
  std::string name;
  std::string ruleAfter;
};
PostHeader HeaderOf(const std::string& shownName);

// Shows every stored post with a pause after every third; nothing without a post file.
void ShowBoard();
// Gives each stored post to take, in file order, as the board reads them; false when the post
// file does not open for reading. A read that fails ends the program.
bool ReadStoredPosts(const std::function<void(const Post&)>& take);
// False when the post file is there but a post cannot go into it (it does not open for reading
// and writing): a save then ends the program with 105.
bool PostFileTakesPosts();
// Adds the caller's name and postTable.newPost to the post file and trims it; the board has
// changed once it returns.
void AppendPost();
// Puts the newest posts of the file and the new post in the file's place, keeping maxPosts. The
// old file is still on its way to its closer (pc/file_release.h) until the result ends.
pc::ClosingFile TrimPostFile();
// Under the post file's lock: choose() gives the posts to add after the file's own, read from
// the file as it is then; they are written with the newest posts of the file, keeping maxPosts,
// and afterCommit() runs once the file holds them (at once when choose() gives none, and the file
// is left as it is), still under the lock. A post file error ends the program as a save's does.
void AddPostsUnderLock(const std::function<std::vector<Post>()>& choose,
                       const std::function<void()>& afterCommit);
