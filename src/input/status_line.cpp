#include "input/status_line.h"

#include <string>

#include "door/session.h"
#include "input/session_clock.h"
#include "pc/machine.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;

// The texts below are built by appending: GCC 12 warns falsely (-Wrestrict) about a literal
// prepended to a temporary string.

// The label, then the number right-aligned in width columns.
std::string Labelled(std::string label, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) label.append(width - digits.size(), ' ');
  return label + digits;
}

std::string RateText() {
  std::string text = "(";
  text += session.baudRate != 0 ? std::to_string(session.baudRate) : "LOCAL";
  return text + ")";
}

// Straight into the status rows, cut at column 80: a long name or a four-digit time left must
// not wrap and scroll the status window.
void WriteAt(int column, int row, const std::string& text) {
  pc::Console().Poke(column, row, text);
}

void DrawNormalPage() {
  const int used = MinutesUsed();
  WriteAt(2, 1, session.userName + " ");
  WriteAt(40 - static_cast<int>(session.programName.size() / 2), 1, session.programName);
  WriteAt(66, 1, Labelled("Time On  : ", used, 3));
  WriteAt(2, 2, "Security Level: " + std::to_string(session.securityLevel));
  WriteAt(33, 2, "[HOME] For Help");
  const std::string rate = RateText();
  WriteAt(55 - static_cast<int>(rate.size() / 2), 2, rate);
  WriteAt(66, 2, Labelled("Time Left :", session.minutesLeft - MinutesUsed(), 3));
}

void DrawHelpPage() {
  WriteAt(2, 1, "[F6] Take 5 Minutes");
  WriteAt(30, 1, "[ALT]+[D] Drop To DOS");
  WriteAt(65, 1, "[F9] Quit Door");
  WriteAt(2, 2, "[F7] Give 5 Minutes");
  WriteAt(30, 2, "[F10] Chat Mode");
}

void SetCursorShape(uint16_t shape) {
  pc::Registers r;
  r.setAh(0x01);
  r.cx = shape;
  pc::Intr(0x10, r);
}

void ReadCursorShapeOnce() {
  if (session.savedCursorShape != -1) return;
  pc::Registers r;
  r.setAh(0x03);
  r.bx = 0;  // page 0
  pc::Intr(0x10, r);
  session.savedCursorShape = static_cast<int16_t>(r.cx);
}

}  // namespace

void HideCursor() {
  ReadCursorShapeOnce();
  SetCursorShape(pc::kCursorOff);
}

void RestoreCursor() {
  ReadCursorShapeOnce();
  SetCursorShape(static_cast<uint16_t>(session.savedCursorShape));
}

void StatusLine(bool clearFirst) {
  pc::TextScreen& screen = pc::Console();
  HideCursor();
  const int column = screen.WhereX();
  const int row = screen.WhereY();
  const uint8_t attr = screen.localAttr;
  screen.Window(1, 24, 80, 25);
  screen.localAttr = kStatusAttr;
  if (clearFirst) screen.ClrScr();
  if (session.statusHelpShown)
    DrawHelpPage();
  else
    DrawNormalPage();
  screen.Window(1, 1, 80, 23);
  screen.GotoXY(column, row);
  screen.localAttr = attr;
  RestoreCursor();
}
