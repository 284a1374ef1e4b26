// Any door32.sys content: the reader fills the record or ends with its message, and whatever
// descriptor the file names, weighing it for the hand-over neither crashes nor touches it.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "door/session.h"
#include "dropfile/door32_sys.h"
#include "fuzz/fuzz_pc.h"
#include "host/line/line_handover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(FuzzDirectory() / "door32.sys", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FuzzPc pc;
  session.dropFilePath = FuzzDirectory().string() + "/";
  try {
    ReadDoor32Sys();
  } catch (const pc::ProgramEnd&) {
    return 0;
  }
  host::HandedOverForm({}, {session.lineHandle, session.lineHandoverSerial}, {});
  return 0;
}
