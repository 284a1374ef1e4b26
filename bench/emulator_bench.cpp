// The local ANSI emulator beside libvterm on the same 16 MB of board output: text lines in
// changing colours, cursor positions, line clears and now and then a cleared screen.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/program_state.h"
#include "pc/machine.h"
#include "support/scripted_host.h"
#include "terminal/output.h"

namespace {

constexpr std::size_t kStreamBytes = 16 << 20;
constexpr std::size_t kPieceBytes = 4096;

std::string BoardStream() {
  static const char* const kColours[] = {"\x1B[0;1;33;44m", "\x1B[0;36m", "\x1B[1;31m",
                                         "\x1B[0;5;1;37;41m", "\x1B[0m"};
  static const std::string kArt = "\xCD\xC4\xB0\xB1\xB2\xDB";
  std::mt19937 random(1);
  std::string stream;
  while (stream.size() < kStreamBytes) {
    if (random() % 40 == 0) stream += "\x1B[2J";
    if (random() % 4 == 0)
      stream += "\x1B[" + std::to_string(1 + random() % 23) + ";" +
                std::to_string(1 + random() % 80) + "H";
    stream += kColours[random() % std::size(kColours)];
    for (std::size_t column = random() % 70; column > 0; --column)
      stream +=
          random() % 8 == 0 ? kArt[random() % kArt.size()] : static_cast<char>('a' + random() % 26);
    stream += random() % 3 == 0 ? "\x1B[K\r\n" : "\r\n";
  }
  return stream;
}

const std::string& Stream() {
  static const std::string stream = BoardStream();
  return stream;
}

void BM_LocalEmulator(benchmark::State& state) {
  ScriptedHost host;
  pc::Machine machine{host};
  ResetProgramState();
  pc::Machine::MakeCurrent(&machine);
  machine.screen.Window(1, 1, 80, 23);
  for (auto _ : state)
    LocalWrite(Stream());
  pc::Machine::MakeCurrent(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
}

void BM_Libvterm(benchmark::State& state) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);  // the board's bytes are 8-bit code-page glyphs
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  // In pieces, as the door writes: one call with all 16 MB overflows its stack.
  for (auto _ : state)
    for (std::size_t at = 0; at < Stream().size(); at += kPieceBytes)
      vterm_input_write(vt, Stream().data() + at, std::min(kPieceBytes, Stream().size() - at));
  vterm_free(vt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
}

}  // namespace

BENCHMARK(BM_LocalEmulator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
