// The caller's bytes through the whole program, with the sysop's keys and a hang-up at moments
// the input chooses: the door ends by itself, and the post file keeps whole posts without a
// control byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_board.h"

namespace {

// With extended set, code is a scan code for PressExtended; otherwise it is a plain character for
// Press.
struct SysopKey {
  uint8_t code;
  bool extended;
};

constexpr SysopKey kSysopKeys[] = {{pc::scan::kF6, true},
                                   {pc::scan::kF7, true},
                                   {pc::scan::kF9, true},
                                   {pc::scan::kF10, true},
                                   {pc::scan::kHome, true},
                                   {pc::scan::kAltD, true},
                                   {27, false},
                                   {13, false},
                                   {'y', false},
                                   {'n', false},
                                   {'x', false}};

// 600000 ms, the latest moment the input can choose for the hang-up or a sysop key.
constexpr int64_t kLongestSessionMs = 10 * 60'000;

// The key is copied into the callback, which may run after this call; pc is held by reference and
// must outlive it.
void PressAt(FuzzPc& pc, int64_t ms, const SysopKey& key) {
  pc.host.After(ms, [&pc, key] {
    if (key.extended)
      pc.machine.keyboard.PressExtended(key.code);
    else
      pc.machine.keyboard.Press(key.code);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz_board::EnterScratchDirectory();
  fuzz_board::Write("door.cfg", "GAP\r\n.\r\nSysop\r\nBoard\r\n0\r\n");
  fuzz_board::WriteDoorSys();
  fuzz_board::Write("svcfg.cfg", "0\r\n9\r\n10\r\n12\r\n11\r\n3\r\n");
  // One whole post of three CR LF lines, so the file already passes CheckPostFile before the door
  // runs.
  fuzz_board::Write("scriv.dat", "Ada\r\nFirst post.\r\nThe engine runs.\r\n");

  FuzzPc pc;
  const int64_t hangUpMs = input.ConsumeIntegralInRange<int64_t>(0, kLongestSessionMs);
  pc.host.After(hangUpMs, [&pc] { pc.peer.carrier = false; });
  // Zero to four keys; the same key or moment may come up twice.
  for (int keys = input.ConsumeIntegralInRange(0, 4); keys > 0; --keys)
    PressAt(pc, input.ConsumeIntegralInRange<int64_t>(0, kLongestSessionMs),
            kSysopKeys[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSysopKeys) - 1)]);
  // Drawn last because it takes all the bytes left: any range drawn after it would only give its
  // minimum.
  pc.peer.Send(input.ConsumeRemainingBytesAsString());
  // Any exit code will do; RunDoor throws if the program returns instead of ending.
  fuzz_board::RunDoor(pc);
  fuzz_board::CheckPostFile(fuzz_board::Read("scriv.dat"));
  return 0;
}
