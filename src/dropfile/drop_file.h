#pragma once
// What the drop-file readers share: the existence test, upper case and trimming, the port
// character rule, the frame of the text readers and their three fatal messages.
#include <cstdint>
#include <functional>
#include <string>

#include "door/text_file.h"

// True when the name is not empty and the door may read the file. On Linux the board writes the
// drop file for the door to read, so a file the door may not write counts as present. No error
// of the test is passed on.
bool FileExists(const std::string& name);
// A copy with the letters a to z in capitals; every other byte unchanged.
std::string UpperCase(const std::string& text);
// Removes the blanks (0x20) at both ends; other bytes stay.
void TrimSpaces(std::string& text);
// The port of a line such as "COM2:": its fourth character alone as a number. A shorter line
// of decimal digits only ("1") is that number; any other short line is 0.
int16_t PortFromLine(const std::string& line);
// Seconds are divided in 32 bits, so long limits do not overflow; minutes are then capped.
int16_t MinutesFromSeconds(int32_t seconds);

// The names of one drop file, and the fixed texts of its read-error message.
struct DropFileNames {
  std::string inExistenceTest;
  std::string whenOpened;
  std::string inMessages;
  std::string readErrorPrefix = "ERROR reading from file: ";
  std::string readErrorSuffix = inMessages + "!";
};

// The three fatal errors: the message with the drop-file directory as the door looked in it (the
// Linux path its DOS name stands for), two bells, exit code 0.
[[noreturn]] void DropFileNotFound(const std::string& nameInMessages);
[[noreturn]] void DropFileOpenError(const std::string& nameInMessages);
[[noreturn]] void DropFileReadError(const DropFileNames& names);

// The frame of the text readers: the existence test, the open, the reader's lines in order,
// the close, and the fatal message for whichever step failed.
void ReadTextDropFile(const DropFileNames& names, const std::function<void(TextFile&)>& readLines);
