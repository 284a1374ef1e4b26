#pragma once
// The door's stream made to show on an xterm-class terminal as it shows on the PC's screen. The
// door writes for a terminal that acts as the PC's console does: a form feed clears the screen,
// ESC [2J also puts the cursor home, a character written in column 80 moves the cursor to the next
// row at once (so a line end after a full row leaves an empty row), a tab writes blanks, a
// backspace erases, and the text window of rows 1-23 scrolls. An xterm takes a form feed for a
// line feed, leaves the cursor where it was on a clear, wraps only when the next character comes,
// moves over a tab and a backspace, and scrolls its whole screen. So the line follows the caller's
// cursor column through what it sends (only the column decides anything here) and adds what the
// xterm needs for the PC's result.
#include <cstdint>
#include <string>

namespace host {

class XtermStream {
 public:
  static constexpr int kColumns = 80;

  // Appends the bytes for one byte of the door. The first is preceded by the setup of the PC's
  // text window.
  void Adapt(uint8_t byte, std::string& out);
  // The bytes that give the terminal its whole screen back and leave the cursor where it is;
  // nothing when the window was never set up.
  std::string End() const;

 private:
  enum class Parse { kText, kEscape, kSequence };

  void Start(std::string& out);
  void AdaptText(uint8_t byte, std::string& out);
  void AdaptEscape(uint8_t byte, std::string& out);
  void AdaptSequence(uint8_t byte, std::string& out);
  void CarryOut(uint8_t final, std::string& out);
  void Glyph(uint8_t byte, std::string& out);
  void Tab(std::string& out);
  void Erase(std::string& out);
  // A control byte is sent as it is, and moves the cursor as the terminal does.
  void Control(uint8_t byte, std::string& out);
  void TakeParameterByte(uint8_t byte);
  int Parameter(int index, int missing) const;
  void MoveTo(int column);

  bool started_ = false;
  Parse parse_ = Parse::kText;
  int column_ = 1;
  // The first two numbers of the sequence being read; a sequence with other parameter bytes
  // (a private mode, an intermediate) moves nothing that is followed here.
  int parameters_[2] = {0, 0};
  int parameterIndex_ = 0;
  bool plainParameters_ = true;
};

}  // namespace host
