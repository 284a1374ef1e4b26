// Any door configuration, settings file and post file together, with a caller who leaves a
// post: the door ends with its message or its exit code and never crashes or hangs; a post file
// it rewrote from whole posts keeps whole posts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_board.h"

namespace {

constexpr std::size_t kLongestFile = 4096;

bool HoldsWholePosts(const std::string& file) {
  try {
    fuzz_board::CheckPostFile(file);
    return true;
  } catch (const std::logic_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz_board::EnterScratchDirectory();
  fuzz_board::WriteDoorSys();
  fuzz_board::Write("door.cfg", input.ConsumeRandomLengthString(kLongestFile));
  fuzz_board::Write("svcfg.cfg", input.ConsumeRandomLengthString(kLongestFile));
  const std::string posts = input.ConsumeRemainingBytesAsString();
  fuzz_board::Write("scriv.dat", posts);

  FuzzPc pc;
  pc.peer.Send("yA new post\rits second line\ry");
  fuzz_board::RunDoor(pc);
  const std::string after = fuzz_board::Read("scriv.dat");
  if (after != posts && HoldsWholePosts(posts)) fuzz_board::CheckPostFile(after);
  return 0;
}
