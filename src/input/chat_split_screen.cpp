#include "input/chat_split_screen.h"

#include "door/session.h"
#include "input/chat_common.h"
#include "input/control_keys.h"
#include "input/key_input.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/output.h"

namespace {

constexpr int16_t kSysopColour = 15;
constexpr int16_t kCallerColour = 11;
constexpr int16_t kDividerRow = 11;
constexpr int16_t kHalfRows = 10;
constexpr int16_t kKeptRows = 4;  // a scroll keeps a half's last four rows
constexpr int16_t kWrapColumn = 79;
constexpr int16_t kLastColumn = 80;
constexpr char kDoubleLine = '\xCD';
constexpr uint8_t kTab = 9;
constexpr int16_t kTabWidth = 8;

struct Half {
  int16_t colour;
  int16_t firstRow;
  int16_t RowAfter() const { return static_cast<int16_t>(firstRow + kHalfRows); }
  int16_t GoOnRow() const { return static_cast<int16_t>(firstRow + kKeptRows); }
};

constexpr Half kSysopHalf{kSysopColour, 1};
constexpr Half kCallerHalf{kCallerColour, 12};

const Half& HalfOf(int16_t colour) {
  return colour == kSysopColour ? kSysopHalf : kCallerHalf;
}

struct Side {
  const Half& half;
  int16_t column = 1;
  int16_t row = half.firstRow;
};

struct SplitScreen {
  Side sysop{kSysopHalf};
  Side caller{kCallerHalf};
  const Side* lastWriter = &sysop;  // the drawing ends in the sysop's colour and place
};

void DrawSplitScreen() {
  DoorWrite("\x0C");
  DoorGotoXY(1, kDividerRow);
  DoorSetColor(14, 0);
  DoorWrite(std::string(kLastColumn, kDoubleLine));
  DoorGotoXY(33, kDividerRow);
  DoorWrite("[");
  DoorSetColor(10, 0);
  DoorWrite(" Chat Mode ");
  DoorSetColor(14, 0);
  DoorWrite("]");
  DoorGotoXY(1, 1);
  DoorSetColor(kSysopColour, 0);
}

// Output goes on in the colour and at the place of the side that writes now.
void TakeTurn(SplitScreen& chat, const Side& side) {
  if (chat.lastWriter == &side) return;
  chat.lastWriter = &side;
  DoorSetColor(side.half.colour, 0);
  DoorGotoXY(side.column, side.row);
}

void NewRow(Side& side) {
  side.column = 1;
  if (++side.row == side.half.RowAfter()) {
    ChatScrollHalf(side.half.colour);
    side.row = side.half.GoOnRow();
  }
  DoorGotoXY(side.column, side.row);
}

void WrapRow(Side& side, uint8_t key) {
  std::string line = ReadChatRows(side.row, side.row, kWrapColumn);
  std::string tail;
  ChatWrapWord(line, tail, key);
  NewRow(side);
  DoorWrite(tail);
  side.column = static_cast<int16_t>(tail.size() + 1);
}

void TypeKey(Side& side, uint8_t key) {
  if (key == kEnter || (key == kBlank && side.column == kWrapColumn)) {
    NewRow(side);  // the blank itself is not written
  } else if (key == kBackspace) {
    if (side.column == 1) return;
    DoorWrite("\b \b");
    --side.column;
  } else if (side.column < kLastColumn) {
    DoorWrite(std::string(1, static_cast<char>(key)));
    ++side.column;
  } else {
    WrapRow(side, key);
  }
}

// Blanks up to the next tab stop (columns 9, 17 ... 73, then the next row's column 1), each
// typed like the sysop's own: the caller's terminal keeps tab stops of its own, and the column
// count must follow the cursor.
void TypeTab(Side& side) {
  do {
    TypeKey(side, kBlank);
  } while (side.column % kTabWidth != 1);
}

// The sysop's ESC and Tab are the sysop's own; every other key is taken as the caller's are.
std::optional<uint8_t> SysopChatKey(uint8_t key) {
  if (key == kEscape || key == kTab) return key;
  return ChatKey(key);
}

// False when the sysop ends chat.
bool HandleSysopKey(SplitScreen& chat, uint8_t key) {
  const std::optional<uint8_t> typed = SysopChatKey(key);
  if (!typed) return true;
  TakeTurn(chat, chat.sysop);
  if (*typed == kEscape) return false;
  if (*typed == kTab)
    TypeTab(chat.sysop);
  else
    TypeKey(chat.sysop, *typed);
  return true;
}

void HandleCallerKey(SplitScreen& chat, uint8_t key) {
  const std::optional<uint8_t> typed = ChatKey(key);
  if (!typed) return;
  TakeTurn(chat, chat.caller);
  TypeKey(chat.caller, *typed);
}

bool KeyWaiting() {
  return pc::KeyPressed() || (session.baudRate != 0 && ComCharReady());
}

}  // namespace

void ChatWrapWord(std::string& line, std::string& tail, uint8_t key) {
  tail.clear();
  if (key == kBlank) return;  // the blank ends the row; the next one starts empty
  const std::size_t blank = line.find_last_of(' ');
  if (blank == std::string::npos) {
    DoorWriteLn("");  // one word fills the row: it stays broken where the row ended
    tail.assign(1, static_cast<char>(key));
    return;
  }
  for (std::size_t erased = blank; erased < line.size(); ++erased)
    DoorWrite("\b \b");
  tail = line.substr(blank + 1) + static_cast<char>(key);
  line.resize(blank);
}

void ChatScrollHalf(int16_t colour) {
  const Half& half = HalfOf(colour);
  const std::string kept = ReadChatRows(static_cast<int16_t>(half.RowAfter() - kKeptRows),
                                        static_cast<int16_t>(half.RowAfter() - 1), kLastColumn);
  DoorGotoXY(1, half.firstRow);
  for (int row = 0; row < kHalfRows; ++row)
    DoorWriteLn("\x1B[K");
  DoorGotoXY(1, half.firstRow);
  DoorSetColor(colour, 0);
  DoorWrite(kept);  // the kept rows take the side's colour
}

void RunSplitScreen() {
  DrawSplitScreen();
  SplitScreen chat;
  // Polls without pause: both sides' keys show as they come. A caller who hung up sends no key
  // again, and the sysop's terminal may be gone too: the carrier is watched all along.
  for (;;) {
    if (session.baudRate != 0 && !ComCarrier()) EndForLostCarrier();
    if (!KeyWaiting()) continue;
    const DoorKey key = DoorReadKeyAndSource();
    if (key.source == KeySource::kCaller)
      HandleCallerKey(chat, key.key);
    else if (!HandleSysopKey(chat, key.key))
      return;
  }
}
