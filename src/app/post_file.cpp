#include "app/post_file.h"

#include <algorithm>
#include <limits>

#include "app/board_hooks.h"
#include "app/post_file_tail.h"
#include "app/prompts.h"
#include "door/session.h"
#include "door/text_file.h"
#include "pc/linux/file_replace.h"
#include "terminal/output.h"

PostTable postTable;

namespace {

constexpr std::size_t kShownNameLength = 79;
constexpr std::size_t kShownLineLength = 80;
constexpr int kPostsPerPause = 3;

// A control byte in a stored line would reach every later caller; it is stored and shown as a
// blank.
std::string WithoutControls(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](unsigned char ch) { return ch < 0x20; }, ' ');
  return text;
}

std::string Shown(const std::string& line, std::size_t length) {
  return WithoutControls(line.substr(0, length));
}

Post ReadPost(TextFile& file) {
  Post post;
  post.name = file.ReadText();
  post.firstLine = file.ReadText();
  post.secondLine = file.ReadText();
  return post;
}

void WritePost(TextFile& file, const Post& post) {
  file.WriteLine(post.name);
  file.WriteLine(post.firstLine);
  file.WriteLine(post.secondLine);
}

void ShowHeader(const std::string& name) {
  const PostHeader header = HeaderOf(name);
  DoorWrite(header.ruleBefore);
  DoorSetColor(settings.labelColor, 0);
  DoorWrite(header.label);
  DoorSetColor(settings.nameColor, 0);
  DoorWrite(header.name);
  DoorSetColor(settings.ruleColor, 0);
  DoorWrite(header.ruleAfter);
}

void ShowPost(const Post& stored) {
  const Post post = ShownPost(stored);
  DoorSetColor(settings.ruleColor, 0);
  ShowHeader(post.name);
  DoorSetColor(settings.textColor, 0);
  DoorWriteLn(post.firstLine);
  DoorWriteLn(post.secondLine);
}

void CountShownPost() {
  if (postTable.newPostSlot < std::numeric_limits<int16_t>::max()) ++postTable.newPostSlot;
  if (++postTable.postsSincePause == kPostsPerPause) PressAnyKey();
}

// How many posts the rewritten file holds at most, the new one included. A file that was not
// there when the board was shown keeps the new post whatever maxPosts says.
int PostsKept() {
  const int kept = std::max<int>(0, settings.maxPosts);
  return postTable.newPostSlot == 0 ? std::max(kept, 1) : kept;
}

// A post goes where an append could go: a post file that is there but does not open for reading
// and writing (a directory, a read-only file) takes none, and the first write fails with 105.
int OpenForPost() {
  pc::DosFile file;
  return file.OpenReadWrite(kPostFileName);
}

bool TakesPosts(int openError) {
  return openError == 0 || openError == dos_error::kFileNotFound;
}

bool PostFileMissing() {
  const int error = OpenForPost();
  if (!TakesPosts(error)) FileRunError(dos_error::kNotOpenForOutput, kPostFileName);
  return error == dos_error::kFileNotFound;
}

// The newest posts of the file as it is now, up to room of them. The file is read as it is now
// (under the lock), not as it was shown: another node may have posted since.
void ReadNewestPosts(int room) {
  postTable.keptCount = 0;
  if (PostFileMissing()) return;
  pc::DosFile file;
  if (file.OpenRead(kPostFileName) != 0) FileRunError(dos_error::kNotOpenForOutput, kPostFileName);
  PostFileTail tail(file, kPostFileName);
  tail.FindNewest(room);
  while (!tail.AtEnd())
    postTable.kept[postTable.keptCount++] = tail.ReadPost();
}

void WriteKeptPosts(TextFile& file) {
  for (int16_t i = 0; i < postTable.keptCount; ++i)
    WritePost(file, postTable.kept[i]);
}

void FailOn(pc::FileReplacement& replacement) {
  FileRunError(replacement.error(), replacement.failedFile());
}

// Writes the newest posts of the file and then the newest of added, kept posts in all.
void WriteWithNewest(pc::FileReplacement& replacement, const std::vector<const Post*>& added,
                     int kept) {
  const int addedKept = std::min<int>(kept, std::ssize(added));
  ReadNewestPosts(kept - addedKept);
  TextFile file(replacement.newFileName(), IoCheck::kUnchecked);
  file.UseForOutput(replacement.NewFile());
  WriteKeptPosts(file);
  for (auto post = added.end() - addedKept; post != added.end(); ++post)
    WritePost(file, **post);
  file.Close();
  if (replacement.Commit() != 0) FailOn(replacement);
}

}  // namespace

Post ShownPost(const Post& stored) {
  return {Shown(stored.name, kShownNameLength), Shown(stored.firstLine, kShownLineLength),
          Shown(stored.secondLine, kShownLineLength)};
}

PostHeader HeaderOf(const std::string& shownName) {
  return {std::string(6, kBoardRule) + " ", "From: ", shownName + " ",
          std::string(std::max<std::ptrdiff_t>(0, 66 - std::ssize(shownName)), kBoardRule)};
}

void ShowBoard() {
  postTable.postsSincePause = 0;
  postTable.newPostSlot = 1;
  const bool opened = ReadStoredPosts([](const Post& post) {
    ShowPost(post);
    CountShownPost();
  });
  if (!opened) {
    postTable.newPostSlot = 0;  // no post file: nothing shown, and a post is not trimmed
    return;
  }
  DoorSetColor(settings.ruleColor, 0);
  DoorWriteLn(std::string(kBoardWidth, kBoardRule));
}

bool ReadStoredPosts(const std::function<void(const Post&)>& take) {
  TextFile file(kPostFileName, IoCheck::kTested);
  file.OpenRead();
  if (TakeIoResult() != 0) return false;
  // Only the open is tested: a failed read ends the program instead of ending the board early.
  file.SetCheck(IoCheck::kUnchecked);
  while (!file.AtEnd())
    take(ReadPost(file));
  file.Close();
  return true;
}

bool PostFileTakesPosts() {
  return TakesPosts(OpenForPost());
}

void AppendPost() {
  postTable.newPost.name = SigningName();
  for (std::string* line :
       {&postTable.newPost.name, &postTable.newPost.firstLine, &postTable.newPost.secondLine})
    *line = WithoutControls(*line);
  // The post goes out while the old file's closer starts: each waits on something else.
  const pc::ClosingFile oldFile = TrimPostFile();
  TellPostSaved(postTable.newPost);
}

pc::ClosingFile TrimPostFile() {
  pc::FileReplacement replacement(kPostFileName);
  if (replacement.error() != 0) FailOn(replacement);
  WriteWithNewest(replacement, {&postTable.newPost}, PostsKept());
  return replacement.TakeOldFile();
}

void AddPostsUnderLock(const std::function<std::vector<Post>()>& choose,
                       const std::function<void()>& afterCommit) {
  pc::FileReplacement replacement(kPostFileName);
  if (replacement.error() != 0) FailOn(replacement);
  std::vector<Post> posts = choose();
  if (posts.empty()) return afterCommit();
  for (Post& post : posts)
    for (std::string* line : {&post.name, &post.firstLine, &post.secondLine})
      *line = WithoutControls(*line);
  std::vector<const Post*> added;
  for (const Post& post : posts)
    added.push_back(&post);
  WriteWithNewest(replacement, added, std::max<int>(0, settings.maxPosts));
  afterCommit();
}
