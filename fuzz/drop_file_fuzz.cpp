// Any drop file content for any board type: the reader fills the record or ends with its
// message, and never crashes or hangs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/session.h"
#include "dropfile/callinfo_bbs.h"
#include "dropfile/chain_txt.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo_def.h"
#include "dropfile/pcboard_sys.h"
#include "dropfile/sfdoors_dat.h"
#include "dropfile/tribbs_sys.h"
#include "fuzz/fuzz_pc.h"

namespace {

struct Reader {
  const char* fileName;
  void (*read)();
};

constexpr Reader kReaders[] = {{"DOOR.SYS", ReadDoorSys},         {"DORINFO1.DEF", ReadDorinfoDef},
                               {"CALLINFO.BBS", ReadCallinfoBbs}, {"SFDOORS.DAT", ReadSfdoorsDat},
                               {"PCBOARD.SYS", ReadPcboardSys},   {"CHAIN.TXT", ReadChainTxt},
                               {"TRIBBS.SYS", ReadTribbsSys}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Reader& reader = kReaders[data[0] % std::size(kReaders)];
  std::ofstream(FuzzDirectory() / reader.fileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  // PCBOARD.SYS needs its user file: the same bytes serve as USERS.
  std::filesystem::copy_file(FuzzDirectory() / reader.fileName, FuzzDirectory() / "USERS",
                             std::filesystem::copy_options::overwrite_existing);
  FuzzPc pc;
  session.dropFilePath = FuzzDirectory().string() + "/";
  try {
    reader.read();
  } catch (const pc::ProgramEnd&) {
  }
  return 0;
}
