#pragma once
// A caller's terminal live on the line, drawn by an emulator of its own (libvterm): fed as bytes
// arrive, in UTF-8 or one byte a character, with the answers it sends back (cursor reports).
#include <string>

struct VTerm;

namespace e2e {

class AnsweringTerminal {
 public:
  // utf8: a UTF-8 terminal; otherwise one byte is one character.
  explicit AnsweringTerminal(bool utf8, int rows = 25, int columns = 80);
  ~AnsweringTerminal();
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  void Feed(const std::string& bytes);
  // What the terminal answered since the last call.
  std::string TakeAnswers();
  // A row (1-based) in UTF-8, without trailing blanks.
  std::string Row(int row) const;

 private:
  static void OnOutput(const char* bytes, std::size_t size, void* self);

  VTerm* vterm_;
  int columns_;
  std::string answers_;
};

}  // namespace e2e
