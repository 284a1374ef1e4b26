#include "input/status_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "door/session.h"
#include "input/session_clock.h"
#include "pc/machine.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;
constexpr int kColumns = 80;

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

// A text of a page and the column it starts at.
struct StatusText {
  int column;
  std::string text;
};

// Straight into the status rows, cut at column 80: a long name or a four-digit time left must
// not wrap and scroll the status window. The page is drawn over what the rows show, so each text
// is followed by blanks up to the next one's column (the last one's up to the row's end): a time
// left that shrank from 1000 to 995 leaves no digit behind. An empty text (no program name yet)
// takes no columns: the one before it keeps them.
void WriteRow(int row, std::vector<StatusText> texts) {
  std::erase_if(texts, [](const StatusText& text) { return text.text.empty(); });
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int end = i + 1 < texts.size() ? texts[i + 1].column : kColumns + 1;
    std::string text = texts[i].text;
    const int width = end - texts[i].column;
    if (std::ssize(text) < width) text.resize(static_cast<std::size_t>(width), ' ');
    pc::Console().Poke(texts[i].column, row, text);
  }
}

// used: the minutes used as the draw found them; the time left reads the clock again.
void DrawNormalPage(int used) {
  const std::string rate = RateText();
  WriteRow(1, {{2, session.userName + " "},
               {40 - static_cast<int>(session.programName.size() / 2), session.programName},
               {66, Labelled("Time On  : ", used, 3)}});
  WriteRow(2, {{2, "Security Level: " + std::to_string(session.securityLevel)},
               {33, "[HOME] For Help"},
               {55 - static_cast<int>(rate.size() / 2), rate},
               {66, Labelled("Time Left :", session.minutesLeft - MinutesUsed(), 3)}});
}

void DrawHelpPage() {
  WriteRow(1, {{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}});
  WriteRow(2, {{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}});
}

// What a page shows, and the status rows as its last draw left them: most waits begin with a
// draw that finds nothing on its page changed, and that draw need not write the rows again.
struct PageTexts {
  bool help;
  std::string userName, programName;
  int minutesUsed;
  int16_t securityLevel, minutesLeft;
  int32_t baudRate;
  bool operator==(const PageTexts&) const = default;
};
constexpr int kStatusRowBytes = 2 * kColumns * 2;
using StatusCells = std::array<uint8_t, kStatusRowBytes>;
struct DrawnPage {
  PageTexts texts;
  StatusCells cells;
};
std::optional<DrawnPage> lastDrawn;

PageTexts PageNow() {
  return {session.statusHelpShown, session.userName,    session.programName, MinutesUsed(),
          session.securityLevel,   session.minutesLeft, session.baudRate};
}

uint8_t* StatusRows() {
  return pc::Console().memory() + (pc::TextScreen::kRows - 2) * kColumns * 2;
}

bool RowsShow(const StatusCells& cells) {
  return std::equal(cells.begin(), cells.end(), StatusRows());
}

// The page over what the rows show, unless they show it already.
void DrawPage(bool clearFirst) {
  PageTexts texts = PageNow();
  if (!clearFirst && lastDrawn && lastDrawn->texts == texts && RowsShow(lastDrawn->cells)) return;
  if (clearFirst) pc::Console().ClrScr();
  if (texts.help)
    DrawHelpPage();
  else
    DrawNormalPage(texts.minutesUsed);
  lastDrawn = DrawnPage{std::move(texts), StatusCells{}};
  std::copy_n(StatusRows(), kStatusRowBytes, lastDrawn->cells.begin());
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
  DrawPage(clearFirst);
  screen.Window(1, 1, 80, 23);
  screen.GotoXY(column, row);
  screen.localAttr = attr;
  RestoreCursor();
  // Its reads of the clock are the draw's, not a wait's looks: the wait that follows starts its
  // own count of them, so that its first idle pass knows how long it may sleep.
  pc::NoteWorkDone();
}
