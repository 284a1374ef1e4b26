/*
 * Sends text to the local screen through the ANSI emulator and, when the session has a baud rate,
 * the same bytes to the serial port. Colours travel as escape sequences along that path, so the
 * current colour isn't stored here: DoorForeColor and DoorBackColor read it back from the screen
 * attribute the emulator has set. With ANSI off, colour and cursor calls send nothing.
 */
#include "terminal/output.h"

#include <array>

#include "door/session.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/ansi_emulator.h"

namespace {

ClearScreenHook clearScreenHook = nullptr;

bool RemoteSession() {
  return session.baudRate != 0;
}

// Begins with a reset (0) because the codes for blink and bright can only switch those bits on.
// Attribute 0x1F gives ESC[0;1;37;44m, bright white on blue.
std::string ColorSequenceOf(uint8_t attr) {
  static const char* const kForeground[8] = {";30", ";34", ";32", ";36",
                                             ";31", ";35", ";33", ";37"};
  static const char* const kBackground[8] = {";40", ";44", ";42", ";46",
                                             ";41", ";45", ";43", ";47"};
  std::string text = "\x1B[0";
  if (attr & 0x80) text += ";5";
  if (attr & 0x08) text += ";1";
  text += kForeground[attr & 0x07];
  text += kBackground[(attr >> 4) & 0x07];
  text += "m";
  return text;
}

}  // namespace

uint8_t ColorAttribute(int16_t fore, int16_t back) {
  // Yellow on blue, 14 and 1, gives 30 (0x1E). A back of 8 or more sets the blink bit.
  return static_cast<uint8_t>(back * 16 + fore);
}

void LocalWrite(const std::string& text) {
  AnsiPutText(text);
}

void ComSendString(const std::string& text) {
  ComSendChars(text);
}

void DoorWrite(const std::string& text) {
  LocalWrite(text);
  if (RemoteSession()) ComSendString(text);
}

void DoorWriteLn(const std::string& text) {
  DoorWrite(text);
  // Read before the change to grey on black, which overwrites localAttr. The line break goes out
  // in grey on black, then the old colour returns, blink included, since the shift keeps bit 7.
  const uint8_t saved = pc::Console().localAttr;
  DoorSetColor(7, 0);
  LocalWrite("\r\n");
  if (RemoteSession()) ComSendString("\r\n");
  DoorSetColor(saved & 0x0F, saved >> 4);
}

const std::string& AnsiColorSequence(uint8_t attr) {
  // Each built once: a board sets a colour for every line it shows.
  static const std::array<std::string, 256> kSequences = [] {
    std::array<std::string, 256> sequences;
    // The counter is an int because a uint8_t would wrap at 255 and never reach 256.
    for (int each = 0; each < 256; ++each)
      sequences[each] = ColorSequenceOf(static_cast<uint8_t>(each));
    return sequences;
  }();
  return kSequences[attr];
}

// Through the emulator, as the caller's terminal takes the same sequence.
const std::string& LocalSetColor(int16_t fore, int16_t back) {
  const std::string& sequence = AnsiColorSequence(ColorAttribute(fore, back));
  LocalWrite(sequence);
  return sequence;
}

void DoorSetColor(int16_t fore, int16_t back) {
  if (!session.ansiEnabled) return;
  // One text for both sides, built once.
  const std::string& sequence = LocalSetColor(fore, back);
  if (RemoteSession()) ComSendString(sequence);
}

int16_t DoorForeColor() {
  return pc::Console().localAttr & 0x0F;
}

int16_t DoorBackColor() {
  return pc::Console().localAttr >> 4;
}

void DoorClearScreen() {
  DoorWrite(session.ansiEnabled ? "\x1B[2J" : "\x0C");
  // Runs after the clear, which would otherwise wipe what the hook draws.
  if (clearScreenHook) clearScreenHook();
}

void SetClearScreenHook(ClearScreenHook hook) {
  clearScreenHook = hook;
}

void DoorGotoXY(int16_t column, int16_t row) {
  if (!session.ansiEnabled) return;
  // The sequence takes the row first: column 5, row 12 goes out as ESC[12;5H.
  DoorWrite("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}
