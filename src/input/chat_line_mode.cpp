#include "input/chat_line_mode.h"

#include "door/session.h"
#include "input/caller_key.h"
#include "input/chat_common.h"
#include "input/control_keys.h"
#include "input/key_input.h"
#include "input/session_clock.h"
#include "input/status_line.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/output.h"

namespace {

constexpr int kLastColumn = 80;
constexpr int kRowText = 79;

void WriteKey(uint8_t key) {
  DoorWrite(std::string(1, static_cast<char>(key)));
}

// A key either side typed; 0 is a served hot key and writes nothing.
void TypeKey(uint8_t key) {
  if (key == 0) return;
  if (key == kEnter) {
    DoorWriteLn("");  // an empty line between turns
    DoorWriteLn("");
  } else if (key == kBlank || key == kBackspace) {
    WriteKey(key);
  } else {
    LineChatWrap(key);
  }
}

// The caller's keys are those of every other wait for a key, then taken as chat takes them.
void TypeCallerKey() {
  const std::optional<uint8_t> key = ReadCallerKey();
  if (!key) return;
  if (const std::optional<uint8_t> typed = ChatKey(*key)) TypeKey(*typed);
}

void RefreshStatusEachMinute(int32_t& mark) {
  if (SecondsSince(mark) <= 60) return;
  StatusLine(false);
  mark = SecondsOfDay();
}

}  // namespace

void LineChatWrap(uint8_t key) {
  pc::TextScreen& screen = pc::Console();
  if (screen.WhereX() != kLastColumn) {
    WriteKey(key);
    return;
  }
  const std::string row = ReadChatRows(static_cast<int16_t>(screen.cursorRow()),
                                       static_cast<int16_t>(screen.cursorRow()), kRowText);
  // A blank in column 1 does not count: the word would move to a line of its own anyway.
  const std::size_t blank = row.find_last_of(' ');
  if (blank == std::string::npos || blank == 0) {
    WriteKey(key);  // lands in column 80, and both screens wrap by themselves
    return;
  }
  for (std::size_t column = blank + 1; column < row.size(); ++column)
    DoorWrite("\b \b");
  DoorWriteLn(" ");
  DoorWrite(row.substr(blank + 1));
  WriteKey(key);
}

void RunLineMode(int32_t mark) {
  DoorWriteLn("");
  DoorWriteLn("Chat mode entered..........");
  DoorWriteLn("");
  const bool remote = session.baudRate != 0;
  for (;;) {
    if (remote && !ComCarrier()) pc::Halt(0);  // the caller hung up: end without a word
    RefreshStatusEachMinute(mark);
    if (pc::KeyPressed()) {
      const uint8_t key = ReadLocalKey();
      if (key == kEscape) break;
      TypeKey(key);
    }
    if (remote && ComCharReady()) TypeCallerKey();
  }
  DoorWriteLn("");
  DoorWriteLn("Chat mode ended..........");
  pc::Delay(1000);
}
