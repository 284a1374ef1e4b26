// Any byte stream on the output path: the local emulator must stay inside the screen and the
// window, whatever a caller or a post file makes the door write.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_pc.h"
#include "terminal/output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPc pc;
  DoorWrite(std::string(reinterpret_cast<const char*>(data), size));
  const pc::TextScreen& screen = pc.machine.screen;
  if (screen.cursorRow() < 1 || screen.cursorRow() > 23 || screen.cursorColumn() < 1 ||
      screen.cursorColumn() > 80)
    throw std::logic_error("cursor left the window");
  return 0;
}
