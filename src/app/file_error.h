#pragma once
// An unchecked failure of a file operation that the board took from a tested file.
#include <string>

// Ends the program with the error number as exit code, after the exit procedure.
[[noreturn]] void FileError(int errorNumber, const std::string& fileName);
