/*
 * Holds the steps the drop-file readers share, from testing that a file is there to ending the
 * door with a message. ReadTextDropFile runs them in order and looks for a read error only after
 * the close, because a failed read does not stop the reader: its remaining steps just give empty
 * texts and zeros. Paths and messages are built from session.dropFilePath, which must be set
 * before.
 */
#include "dropfile/drop_file.h"

#include <algorithm>

#include "door/fatal.h"
#include "door/session.h"
#include "pc/machine.h"

bool FileExists(const std::string& name) {
  return !name.empty() && pc::MayRead(name);
}

std::string UpperCase(const std::string& text) {
  std::string upper = text.substr(0, kMaxText);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper;
}

void TrimSpaces(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of blanks only has no first character to keep, and substr from npos would throw.
  if (first == std::string::npos) return text.clear();
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int16_t PortFromLine(const std::string& line) {
  constexpr std::size_t kPortCharacter = 3;  // the digit of "COM1:"
  if (line.size() > kPortCharacter)
    return static_cast<int16_t>(TextToNumber(line.substr(kPortCharacter, 1)));
  const bool digitsOnly = !line.empty() && std::all_of(line.begin(), line.end(), [](char ch) {
    return ch >= '0' && ch <= '9';
  });
  return digitsOnly ? static_cast<int16_t>(TextToNumber(line)) : 0;
}

int16_t MinutesFromSeconds(int32_t seconds) {
  // 36000 seconds give 600 minutes; 2000000 give 33333, which is capped to 32767.
  return static_cast<int16_t>(std::clamp<int32_t>(seconds / 60, INT16_MIN, INT16_MAX));
}

namespace {

// The directory as the door looked in it, so that the sysop finds it as shown: on a file system
// that tells case, a DOS name in capitals with backslashes names no such directory.
std::string DirectoryShown() {
  return pc::ResolveDosPath(session.dropFilePath);
}

}  // namespace

void DropFileNotFound(const std::string& nameInMessages) {
  DoorFatal("ERROR: " + DirectoryShown() + nameInMessages + " not found!");
}

void DropFileOpenError(const std::string& nameInMessages) {
  DoorFatal("ERROR opening file:  " + DirectoryShown() + nameInMessages + "!");
}

void DropFileReadError(const DropFileNames& names) {
  DoorFatal(names.readErrorPrefix + DirectoryShown() + names.readErrorSuffix);
}

void ReadTextDropFile(const DropFileNames& names, const std::function<void(TextFile&)>& readLines) {
  if (!FileExists(session.dropFilePath + names.inExistenceTest)) DropFileNotFound(names.inMessages);
  TextFile file(session.dropFilePath + names.whenOpened, IoCheck::kTested);
  file.OpenRead();
  // Taking the error also clears it, so the check after the close sees only later failures.
  if (TakeIoResult() != 0) DropFileOpenError(names.inMessages);
  readLines(file);
  file.Close();
  // The session may be partly filled by now, but on an error the door ends here.
  if (TakeIoResult() != 0) DropFileReadError(names);
}
