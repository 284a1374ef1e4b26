/*
 * Builds the message, such as "Runtime error 5 (scriv.dat)", and ends through pc::RunError.
 */
#include "app/file_error.h"

#include "pc/machine.h"

void FileError(int errorNumber, const std::string& fileName) {
  pc::RunError(errorNumber, "Runtime error " + std::to_string(errorNumber) + " (" + fileName + ")");
}
