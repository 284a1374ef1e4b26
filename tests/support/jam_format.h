/*
 * Loads a message base from its three files into plain structs that tests can compare field by
 * field. ReadBase reads the files whole, takes the base's own fields from the start of .jhr, then
 * walks .jdx and has ReadHeader follow each record's offset into .jhr and on to the text in .jdt.
 * U16 and U32 do the decoding and throw std::out_of_range past the end of the bytes, so a
 * truncated file fails the test instead of giving made-up values.
 */
#pragma once
// A JAM base read by the tests themselves, field by field as JAM-001 lays it out, to check
// what the door writes without the door's own reader.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace jam_format {

// A file that cannot be opened gives an empty string; ReadBase then throws at its first U32.
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Low byte first: 78 56 34 12 reads as 0x12345678. The cast through uint8_t keeps a byte above
// 0x7F from being sign-extended over the higher ones.
inline uint32_t U32(const std::string& bytes, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at))) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 1))) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 2))) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 3))) << 24;
}

inline uint16_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                               static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}

// Bit by bit, without a table: the format's CRC over the lower-cased bytes.
inline uint32_t Crc(const std::string& text) {
  // The register starts with all bits set and is returned without a final inversion, unlike the
  // common CRC-32, so an empty text gives 0xFFFFFFFF.
  uint32_t crc = 0xFFFFFFFFU;
  for (char ch : text) {
    crc ^= static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(ch)));
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320U : 0);
  }
  return crc;
}

struct Header {
  uint32_t offset = 0;  // in .jhr
  std::string signature;
  uint16_t revision = 0;
  uint32_t subfieldLen = 0, msgIdCrc = 0, replyCrc = 0, dateWritten = 0, dateProcessed = 0;
  uint32_t msgNum = 0, attribute = 0, txtOffset = 0, txtLen = 0, passwordCrc = 0;
  // A multimap, because an id may occur more than once; subfields with equal ids keep their order
  // in the file.
  std::multimap<uint16_t, std::string> subfields;
  std::string text;  // from .jdt
};

struct IndexRecord {
  uint32_t toCrc = 0, offset = 0;
};

struct Base {
  std::string signature;
  uint32_t dateCreated = 0, modCounter = 0, activeMsgs = 0, passwordCrc = 0, baseMsgNum = 0;
  std::vector<IndexRecord> index;
  std::vector<Header> headers;  // in the order of the index
};

inline Header ReadHeader(const std::string& jhr, const std::string& jdt, uint32_t offset) {
  Header header;
  header.offset = offset;
  header.signature = jhr.substr(offset, 4);
  header.revision = U16(jhr, offset + 4);
  header.subfieldLen = U32(jhr, offset + 8);
  header.msgIdCrc = U32(jhr, offset + 16);
  header.replyCrc = U32(jhr, offset + 20);
  header.dateWritten = U32(jhr, offset + 36);
  header.dateProcessed = U32(jhr, offset + 44);
  header.msgNum = U32(jhr, offset + 48);
  header.attribute = U32(jhr, offset + 52);
  header.txtOffset = U32(jhr, offset + 60);
  header.txtLen = U32(jhr, offset + 64);
  header.passwordCrc = U32(jhr, offset + 68);
  // The subfields follow the 76 fixed bytes. Each has 8 bytes before its data, so one with 5 bytes
  // of data puts the next 13 bytes further on.
  std::size_t at = offset + 76;
  const std::size_t end = at + header.subfieldLen;
  while (at < end) {
    const uint16_t id = U16(jhr, at);
    const uint32_t length = U32(jhr, at + 4);
    header.subfields.emplace(id, jhr.substr(at + 8, length));
    at += 8 + length;
  }
  // An offset past the end of .jdt throws, while a length that runs past it just gives a shorter
  // text.
  header.text = jdt.substr(header.txtOffset, header.txtLen);
  return header;
}

inline Base ReadBase(const std::filesystem::path& basePath) {
  const std::string jhr = FileBytes(basePath.string() + ".jhr");
  const std::string jdt = FileBytes(basePath.string() + ".jdt");
  const std::string jdx = FileBytes(basePath.string() + ".jdx");
  Base base;
  base.signature = jhr.substr(0, 4);
  base.dateCreated = U32(jhr, 4);
  base.modCounter = U32(jhr, 8);
  base.activeMsgs = U32(jhr, 12);
  base.passwordCrc = U32(jhr, 16);
  base.baseMsgNum = U32(jhr, 20);
  // Records are 8 bytes; a shorter remainder at the end is ignored. Both vectors grow together, so
  // headers[i] belongs to index[i].
  for (std::size_t at = 0; at + 8 <= jdx.size(); at += 8) {
    base.index.push_back({U32(jdx, at), U32(jdx, at + 4)});
    base.headers.push_back(ReadHeader(jhr, jdt, U32(jdx, at + 4)));
  }
  return base;
}

}  // namespace jam_format
