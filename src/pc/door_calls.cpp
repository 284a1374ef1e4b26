// The door's calls into the hardware: ports, the interrupt flag and vectors, the BIOS tick word,
// the console and the keyboard. Each is a point where interrupts are taken.
#include "pc/machine.h"

namespace pc {

void NoteInputTaken() {
  Machine::Current().NoteInputTaken();
}

void NoteNothingDueFor(int32_t milliseconds) {
  Machine::Current().NoteNothingDueFor(milliseconds);
}

void NoteWorkDone() {
  Machine::Current().NoteProgress();
}

// A base port that is not in kComBase matches no number, and nothing is noted.
void NoteWaitForTransmitter(uint16_t basePort) {
  for (int number = 1; number <= 4; ++number)
    if (kComBase[number - 1] == basePort) Machine::Current().NoteWaitForTransmitter(number);
}

InterruptHandler GetIntVec(uint8_t vector) {
  return Machine::Current().cpu.vectors[vector];
}

void SetIntVec(uint8_t vector, InterruptHandler handler) {
  Machine::Current().cpu.vectors[vector] = handler;
}

void HaltWithIdleSignature() {
  Machine& machine = Machine::Current();
  // A processor halted with interrupts off is not woken by them, so the flag goes on before the
  // halt is played out.
  machine.cpu.interruptFlag = true;
  machine.dos.releaseCalls.push_back("hlt:35CA");
  machine.RunHardwareBetweenCalls();
}

uint16_t BiosTickWord() {
  Machine& machine = Machine::Current();
  machine.RunHardwareBetweenCalls();
  // Taken before the poll is noted: if that idles, the caller gets the count from before the wait.
  const uint16_t ticks = machine.TickWord();
  machine.NoteTicksWatched();
  machine.NotePollAndIdleAfterAStreak();
  return ticks;
}

bool KeyPressed() {
  Machine& machine = Machine::Current();
  machine.RunHardwareBetweenCalls();
  if (machine.keyboard.HasKey()) return true;
  machine.NotePollAndIdleAfterAStreak();
  // The noted poll may have idled and a key come in meanwhile, so the buffer is asked again.
  return machine.keyboard.HasKey();
}

uint8_t ReadKey() {
  // Take reads the front of the buffer unchecked, so a key must be there first.
  while (!KeyPressed()) {
  }
  Machine& machine = Machine::Current();
  machine.NoteProgress();
  machine.ForgetWhatIsDue();
  return machine.keyboard.Take();
}

// Builds the line from ReadKey, echoing as it goes. A 0 announces an extended key, whose scan code
// is read at once so that it cannot land in the line as a character. Once 255 characters are in,
// further ones are dropped without echo, while Enter and Backspace still work.
std::string ConsoleReadLine(const std::function<void(uint8_t)>& onExtendedKey) {
  constexpr uint8_t kCtrlC = 3;
  TextScreen& screen = Console();
  std::string line;
  for (;;) {
    const uint8_t key = ReadKey();
    if (key == 0) {
      const uint8_t scanCode = ReadKey();
      if (onExtendedKey) onExtendedKey(scanCode);
    } else if (key == kCtrlC) {
      Halt(0);
    } else if (key == 13) {
      screen.Write("\r\n");
      return line;
    } else if (key == 8) {
      if (line.empty()) continue;
      line.pop_back();
      screen.Write("\b \b");
    } else if (key >= 32 && line.size() < 255) {
      line.push_back(static_cast<char>(key));
      screen.Write(key);
    }
  }
}

void Delay(int milliseconds) {
  Machine::Current().host.Pause(milliseconds);
}

uint8_t* VideoMemory(uint16_t segment) {
  return Machine::Current().VideoMemory(segment);
}

}  // namespace pc
