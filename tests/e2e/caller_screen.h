#pragma once
// The caller's screen as an independent terminal emulator (libvterm) shows the bytes the door
// sent. The door speaks CP437; the bytes are turned into UTF-8 before the emulator sees them.
#include <string>

struct VTerm;

namespace e2e {

class CallerScreen {
 public:
  CallerScreen(int columns, int rows);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  void Feed(const std::string& cp437Bytes);
  // Row 1 is the top; trailing blanks are cut.
  std::string RowText(int row) const;

 private:
  VTerm* terminal_;
  int columns_;
};

}  // namespace e2e
