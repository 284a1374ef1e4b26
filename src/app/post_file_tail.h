#pragma once
// The newest posts of the post file, read without reading the posts before them: one quick pass
// counts the file's line ends, the way the text-file reader splits lines (CR, LF or CR LF; the
// text ends at the first Ctrl-Z), and from that count a short walk back from the text's end
// finds where the newest posts begin. Only those are then read, line by line as the reader
// does: at most 255 bytes of a line kept, a short last post read with empty lines.
//
// The pass reads the whole text, not only its end: a Ctrl-Z anywhere ends the text, and posts
// are lines taken in threes from the start, so one line more or less early on moves every post.
#include <cstdint>
#include <string>
#include <vector>

#include "app/post_file.h"
#include "pc/dos_files.h"

class PostFileTail {
 public:
  // Over a file just opened for reading; name is the one for reports. A failed read ends the
  // program with its DOS error number, as an unchecked text file does.
  PostFileTail(pc::DosFile& file, std::string name);

  // Reads the whole file once and stands at the first of its newest `posts` posts (none: at
  // the text's end).
  void FindNewest(int posts);
  bool AtEnd() const { return position_ == textEnd_; }
  Post ReadPost();

 private:
  int64_t CountLineEnds();
  int64_t AfterLineEnd(int64_t lineEndsToPass);
  uint8_t ByteAt(int64_t offset);
  uint8_t ByteBefore(int64_t offset);
  std::size_t ReadAt(int64_t offset, std::size_t count);
  std::string ReadText();
  void SkipLineEnd();

  pc::DosFile& file_;
  std::string name_;
  std::vector<char> buffer_;
  int64_t filePosition_ = 0;  // where the file's next read begins
  int64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  int64_t textEnd_ = 0;
  int64_t position_ = 0;
  bool lastLineOpen_ = false;  // the text ends inside a line, without a line end
};
