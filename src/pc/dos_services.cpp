// The BIOS and DOS services behind INT 10h, 15h, 21h and 2Fh, and the program's environment:
// command line, variables, drives, running a program (directories: pc/linux/dos_directories.cpp).
#include <utility>

#include "pc/machine.h"

namespace pc {

namespace {

void VideoBios(Machine& machine, Registers& r) {
  switch (r.ah()) {
    case 0x01:
      machine.dos.cursorShape = r.cx;
      machine.screen.Touch();
      break;
    case 0x03:
      r.cx = machine.dos.cursorShape;
      // The screen counts from 1 and the BIOS from 0: row 5, column 10 gives DH 4 and DL 9, so DX
      // is 0x0409.
      r.dx = static_cast<uint16_t>(((machine.screen.cursorRow() - 1) << 8) |
                                   (machine.screen.cursorColumn() - 1));
      break;
    case 0x0F:
      r.setAl(machine.dos.videoMode);
      r.setAh(80);
      break;
  }
}

void DosCall(Machine& machine, Registers& r) {
  switch (r.ah()) {
    case 0x19:
      r.setAl(static_cast<uint8_t>(machine.dos.currentDrive));
      break;
    case 0x0E:
      // Only DL counts, and the drive is not checked to exist; AL then answers with the number of
      // drive letters.
      machine.dos.currentDrive = r.dx & 0xFF;
      r.setAl(26);
      break;
    case 0x2B:
      // Set date with an impossible date: DOS refuses (AL = FFh) unless DESQview intercepts it.
      r.setAl(machine.dos.desqviewPresent && r.cx == 0x4445 && r.dx == 0x5351 ? 0 : 0xFF);
      break;
    case 0x2C: {
      // Hours and minutes are packed into CX, seconds and hundredths into DX. At 13:45:30.25 ms is
      // 49,530,250, which gives CH 13, CL 45, DH 30 and DL 25.
      const int64_t ms = machine.MsOfDay();
      r.cx = static_cast<uint16_t>(((ms / 3'600'000) << 8) | (ms / 60'000 % 60));
      r.dx = static_cast<uint16_t>(((ms / 1000 % 60) << 8) | (ms / 10 % 100));
      // Asking the time counts as a poll, so a loop that only watches the clock can idle too.
      machine.NotePollAndIdleAfterAStreak();
      break;
    }
    case 0x30:
      r.setAl(machine.dos.versionMajor);
      r.setAh(machine.dos.versionMinor);
      break;
  }
}

// Fills the digits from the right and keeps leading zeros: 0x101A gives "101A", 0x001A gives
// "001A".
std::string Hex4(uint16_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4)
    text[i] = digits[value & 0xF];
  return text;
}

}  // namespace

// The hardware runs first, so the service answers from the state after it. An interrupt or
// function without a case leaves the registers as the caller set them.
void Intr(uint8_t number, Registers& r) {
  Machine& machine = Machine::Current();
  machine.RunHardwareBetweenCalls();
  switch (number) {
    case 0x10:
      VideoBios(machine, r);
      break;
    case 0x15:
      if (machine.dos.desqviewPresent) machine.dos.releaseCalls.push_back("int15:" + Hex4(r.ax));
      break;
    case 0x21:
      DosCall(machine, r);
      break;
    case 0x2F:
      if (r.ax == 0x1600)
        r.setAl(machine.dos.windowsProbeAl);
      else if (r.ax == 0x1680)
        machine.dos.releaseCalls.push_back("int2f:1680");
      break;
  }
}

// All four values come from one call of function 2Ch, so they belong to the same moment and cannot
// straddle a change of second.
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  Registers r;
  r.setAh(0x2C);
  Intr(0x21, r);
  hour = r.ch();
  minute = r.cl();
  second = r.dh();
  hundredths = r.dl();
}

int ParamCount() {
  return static_cast<int>(Machine::Current().dos.commandLine.size());
}

// Counts from 1 as DOS programs do; index 0, a negative one or one past ParamCount gives an empty
// string.
std::string ParamStr(int index) {
  const auto& words = Machine::Current().dos.commandLine;
  return index >= 1 && index <= static_cast<int>(words.size()) ? words[index - 1] : "";
}

std::string GetEnv(const std::string& name) {
  DosState& dos = Machine::Current().dos;
  // The exchange empties readEnvironment before the reader runs, so it is called once. Its result
  // replaces the whole map, including anything put there earlier.
  if (dos.readEnvironment) dos.environment = std::exchange(dos.readEnvironment, nullptr)();
  const auto& environment = dos.environment;
  auto found = environment.find(name);
  return found == environment.end() ? "" : found->second;
}

int GetCurrentDrive() {
  Registers r;
  r.setAh(0x19);
  Intr(0x21, r);
  return r.al();
}

void SelectDrive(int drive) {
  Registers r;
  r.setAh(0x0E);
  r.dx = static_cast<uint16_t>(drive);
  Intr(0x21, r);
}

void SwapVectors() {
  Machine::Current().SwapVectors();
}

// Returns 0 when the program ran and 2, DOS's "file not found", when the path is empty or it could
// not be started. The program's own exit code is not passed on.
int Exec(const std::string& path, const std::string& arguments) {
  Machine& machine = Machine::Current();
  if (path.empty()) return 2;
  const bool ran = machine.host.RunProgram(path, arguments);
  machine.NoteProgress();
  machine.screen.Touch();
  return ran ? 0 : 2;
}

}  // namespace pc
