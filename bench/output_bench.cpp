// What a screen of board text costs on the output path: local only, and local plus the caller's
// line through the modelled UART, side by side.
#include <benchmark/benchmark.h>

#include "app/program_state.h"
#include "door/session.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "support/scripted_host.h"
#include "support/test_peer.h"
#include "terminal/output.h"

namespace {

struct Bench {
  Bench(bool remote) {
    ResetProgramState();
    pc::Machine::MakeCurrent(&machine);
    machine.ConnectCom(1, &peer);
    machine.screen.Window(1, 1, 80, 23);
    if (remote) {
      session.baudRate = 38400;
      session.comPort = 1;
      ComOpen(1);
    }
  }
  ~Bench() { pc::Machine::MakeCurrent(nullptr); }
  ScriptedHost host;
  pc::Machine machine{host};
  TestPeer peer;
};

void WriteScreen() {
  for (int line = 0; line < 23; ++line) {
    DoorSetColor(static_cast<int16_t>(9 + line % 6), 0);
    DoorWriteLn(std::string(70, static_cast<char>('a' + line)));
  }
}

void BM_ScreenLocal(benchmark::State& state) {
  Bench bench(false);
  for (auto _ : state)
    WriteScreen();
}

void BM_ScreenRemote(benchmark::State& state) {
  Bench bench(true);
  for (auto _ : state) {
    WriteScreen();
    bench.peer.received.clear();
  }
}

BENCHMARK(BM_ScreenLocal);
BENCHMARK(BM_ScreenRemote);

}  // namespace

BENCHMARK_MAIN();
