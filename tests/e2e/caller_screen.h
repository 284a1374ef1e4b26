#pragma once
// The caller's terminal, drawn by an emulator of its own (libvterm): what the caller sees, and
// the answers the terminal itself sends back, such as cursor position reports.
#include <string>

struct VTerm;

namespace e2e {

class CallerScreen {
 public:
  // utf8: a UTF-8 terminal; otherwise one byte is one character.
  explicit CallerScreen(bool utf8, int rows = 25, int columns = 80);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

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
