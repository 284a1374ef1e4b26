#pragma once
// The one output path: every text goes to the local screen through the ANSI emulator and, in a
// remote session, to the caller through the serial driver.
#include <cstdint>
#include <string>

void DoorWrite(const std::string& text);
void DoorWriteLn(const std::string& text);
void DoorSetColor(int16_t fore, int16_t back);
// The PC's text attribute that DoorSetColor makes of a pair, unchecked as it takes them.
uint8_t ColorAttribute(int16_t fore, int16_t back);
int16_t DoorForeColor();
int16_t DoorBackColor();
void DoorClearScreen();
// What a clear of the door's screen redraws besides (the status line): set once at start-up, so
// that the output path knows nothing of the layers above it.
using ClearScreenHook = void (*)();
void SetClearScreenHook(ClearScreenHook hook);
void DoorGotoXY(int16_t column, int16_t row);
void LocalWrite(const std::string& text);
// The colour on the local screen alone; gives the sequence it wrote, which the caller's terminal
// takes as well.
const std::string& LocalSetColor(int16_t fore, int16_t back);
const std::string& AnsiColorSequence(uint8_t attr);
void ComSendString(const std::string& text);
