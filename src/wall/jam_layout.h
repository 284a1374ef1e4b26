/*
 * Names the positions, sizes, subfield ids and attribute bits with which a JAM base's files are
 * read. The values are those stored on disk, so changing one means misreading existing bases.
 */
#pragma once
// The JAM base's layout: its four files, its headers' offsets and the subfields the door uses.
#include <cstdint>

namespace wall::jam {

inline constexpr const char* kHeaderExt = ".jhr";
inline constexpr const char* kTextExt = ".jdt";
inline constexpr const char* kIndexExt = ".jdx";
inline constexpr const char* kLastReadExt = ".jlr";

inline constexpr char kSignature[4] = {'J', 'A', 'M', '\0'};
inline constexpr uint32_t kBaseHeaderSize = 1024;
inline constexpr uint32_t kMessageHeaderSize = 76;
// Two 32-bit numbers: the CRC of the recipient's name and the offset of the message's header in
// the .jhr file.
inline constexpr uint32_t kIndexRecordSize = 8;
inline constexpr uint32_t kSubfieldHeaderSize = 8;
// In an index record's offset, marks a number that has no message.
inline constexpr uint32_t kNoHeader = 0xFFFFFFFFU;
inline constexpr uint32_t kNoCrc = 0xFFFFFFFFU;

// The base header.
inline constexpr int kDateCreated = 4;
inline constexpr int kModCounter = 8;
inline constexpr int kActiveMsgs = 12;
inline constexpr int kBasePasswordCrc = 16;
// The number of the message in the first index record: with 1 here, message 5 is record 4, at byte
// 32 of the index.
inline constexpr int kBaseMsgNum = 20;

// A message header.
inline constexpr int kRevision = 4;
inline constexpr int kSubfieldLen = 8;
inline constexpr int kMsgIdCrc = 16;
inline constexpr int kReplyCrc = 20;
inline constexpr int kDateWritten = 36;
inline constexpr int kDateProcessed = 44;
inline constexpr int kMsgNum = 48;
inline constexpr int kAttribute = 52;
inline constexpr int kTxtOffset = 60;
inline constexpr int kTxtLen = 64;
inline constexpr int kPasswordCrc = 68;

enum Subfield : uint16_t {
  kOAddress = 0,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kSubject = 6,
  kPid = 7,
  kFtsKludge = 2000,
  kTzUtcInfo = 2004,
};

// Bits of the 32-bit word at kAttribute, combined with OR.
inline constexpr uint32_t kLocal = 0x1;
inline constexpr uint32_t kSent = 0x10;
inline constexpr uint32_t kTypeEcho = 0x1000000;
inline constexpr uint32_t kDeleted = 0x80000000U;

}  // namespace wall::jam
