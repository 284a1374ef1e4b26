#include "dropfile/pcboard_sys.h"

#include <array>
#include <cstddef>

#include "door/session.h"
#include "dropfile/drop_file.h"
#include "pc/machine.h"

namespace {

constexpr std::size_t kPcboardBytes = 128;
constexpr std::size_t kUserRecordBytes = 400;

using PcboardRecord = std::array<uint8_t, kPcboardBytes>;
using UserRecord = std::array<uint8_t, kUserRecordBytes>;

template <std::size_t N>
std::string TextField(const std::array<uint8_t, N>& record, std::size_t offset, std::size_t width) {
  std::string text(reinterpret_cast<const char*>(record.data() + offset), width);
  TrimSpaces(text);
  return text;
}

template <std::size_t N>
uint16_t WordField(const std::array<uint8_t, N>& record, std::size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

// Reads record `index` (from 0) in full, or ends the program with the open or the read error.
// Opened for reading only, as the text readers open theirs: a drop file is never changed, and a
// device is no file.
template <std::size_t N>
void ReadRecord(const DropFileNames& names, int64_t index, std::array<uint8_t, N>& record) {
  pc::DosFile file;
  if (file.OpenRead(session.dropFilePath + names.whenOpened) != 0)
    DropFileOpenError(names.inMessages);
  std::size_t got = 0;
  const bool read = index >= 0 && file.Seek(index * static_cast<int64_t>(N)) == 0 &&
                    file.Read(record.data(), N, got) == 0 && got == N;
  if (file.Close() != 0 || !read) DropFileReadError(names);
}

void TakeFields(const PcboardRecord& pcboard, const UserRecord& user) {
  session.comPort = static_cast<int16_t>(pcboard[125] - '0');
  session.errorCorrecting = pcboard[10] == '1';
  session.nodeNumber = pcboard[111];
  session.baudRate = TextToNumber(TextField(pcboard, 18, 5));
  session.userName = TextField(pcboard, 84, 25);
  session.userAlias = session.userName;
  session.userLocation = TextField(user, 25, 24);
  session.ansiEnabled = pcboard[11] == 'Y';
  session.securityLevel = user[107];
  session.minutesLeft = static_cast<int16_t>(WordField(pcboard, 109));
  session.userPhone = TextField(user, 61, 13);
}

}  // namespace

void ReadPcboardSys() {
  const DropFileNames pcboardNames{
      .inExistenceTest = "pcboard.sys", .whenOpened = "pcboard.sys", .inMessages = "PCBOARD.SYS"};
  const DropFileNames usersNames{
      .inExistenceTest = "USERS", .whenOpened = "users", .inMessages = "USERS"};
  // Both files must be there before either is read.
  if (!FileExists(session.dropFilePath + pcboardNames.inExistenceTest))
    DropFileNotFound(pcboardNames.inMessages);
  if (!FileExists(session.dropFilePath + usersNames.inExistenceTest))
    DropFileNotFound(usersNames.inMessages);
  PcboardRecord pcboard{};
  ReadRecord(pcboardNames, 0, pcboard);
  // Record numbers count from 1; taken in 16 bits, 0 and those above 32768 select no record.
  const auto userIndex = static_cast<int16_t>(WordField(pcboard, 23) - 1);
  UserRecord user{};
  ReadRecord(usersNames, userIndex, user);
  TakeFields(pcboard, user);
}
