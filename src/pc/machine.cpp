#include "pc/machine.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <stdexcept>

namespace pc {

namespace {

Machine* current = nullptr;

// The BIOS's own handler of an IRQ nobody claimed: it just ends the interrupt.
void BiosDefaultIrq() {
  Machine& machine = Machine::Current();
  if (machine.pics.slave.inService()) machine.ports.Out(0xA0, 0x20);
  machine.ports.Out(0x20, 0x20);
}

// The start-up code of the program takes over these vectors (divide error, Ctrl-Break, critical
// error); what they pointed at before is what a program run from the door must see.
void RuntimeDivideError() {}
void RuntimeCtrlBreak() {}
void RuntimeCriticalError() {}
void DosDefaultHandler() {}

int DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    default:
      return 100;
  }
}

}  // namespace

Machine::Machine(Host& hostToUse) : host(hostToUse) {
  ports.Attach(0x20, 2, &pics.master);
  ports.Attach(0xA0, 2, &pics.slave);
  for (int number = 1; number <= 4; ++number) {
    uarts_[number - 1] =
        std::make_unique<Uart16550>([this, number](bool raised) { RaiseComLine(number, raised); });
    ports.Attach(kComBase[number - 1], 8, uarts_[number - 1].get());
  }
  for (int irq = 0; irq < 8; ++irq)
    cpu.vectors[0x08 + irq] = BiosDefaultIrq;
  for (int irq = 0; irq < 8; ++irq)
    cpu.vectors[0x70 + irq] = BiosDefaultIrq;
  cpu.vectors[0x00] = RuntimeDivideError;
  cpu.vectors[0x23] = RuntimeCtrlBreak;
  cpu.vectors[0x24] = RuntimeCriticalError;
  swappedVectors_ = {
      {0x00, DosDefaultHandler}, {0x23, DosDefaultHandler}, {0x24, DosDefaultHandler}};
}

Machine::~Machine() {
  if (current == this) current = nullptr;
}

Machine& Machine::Current() {
  if (!current) throw std::logic_error("no modelled PC is running");
  return *current;
}

void Machine::MakeCurrent(Machine* machine) {
  current = machine;
}

void Machine::WireComIrq(int number, int irq) {
  RaiseComLine(number, false);
  comIrq_[number - 1] = irq;
}

void Machine::RaiseComLine(int number, bool raised) {
  comLine_[number - 1] = raised;
  // Ports that share a line (COM1 and COM3 on IRQ 4) hold it up together.
  const int irq = comIrq_[number - 1];
  bool level = false;
  for (int other = 0; other < 4; ++other)
    level = level || (comIrq_[other] == irq && comLine_[other]);
  pics.SetLine(irq, level);
}

void Machine::DeliverInterrupts() {
  while (cpu.interruptFlag && !cpu.inInterrupt) {
    std::optional<uint8_t> vector = pics.Acknowledge();
    if (!vector) return;
    InterruptHandler handler = cpu.vectors[*vector];
    cpu.inInterrupt = true;
    cpu.interruptFlag = false;
    if (handler) handler();
    cpu.interruptFlag = true;  // IRET restores the flags
    cpu.inInterrupt = false;
  }
}

void Machine::NotePoll() {
  if (cpu.inInterrupt) return;
  if (++pollStreak_ < kIdleStreak) return;
  pollStreak_ = 0;
  WaitIdle();
}

void Machine::WaitIdle() {
  host.PollInput();
  bool received = false;
  for (int number = 1; number <= 4; ++number) {
    const int before = Com(number).receiveCount();
    Com(number).Pump();
    received = received || Com(number).receiveCount() != before;
  }
  if (!received && !keyboard.HasKey()) {
    host.Idle(NextTickMs());
    for (int number = 1; number <= 4; ++number)
      Com(number).Pump();
  }
  DeliverInterrupts();
}

uint16_t Machine::TickWord() {
  // 1,193,180 Hz divided by 65,536: about 18.2 ticks a second, counted from midnight.
  return static_cast<uint16_t>(MsOfDay() * 1193180 / 65536000);
}

int64_t Machine::NextTickMs() {
  const int64_t now = NowMs();
  const int64_t dayStart = now - now % kMsPerDay;
  const int64_t nextTick = (now % kMsPerDay) * 1193180 / 65536000 + 1;
  return dayStart + (nextTick * 65536000 + 1193179) / 1193180;
}

void Machine::SwapVectors() {
  for (auto& [vector, handler] : swappedVectors_)
    std::swap(cpu.vectors[vector], handler);
}

uint8_t* Machine::VideoMemory(uint16_t segment) {
  const uint16_t active = dos.videoMode == 7 ? 0xB000 : 0xB800;
  return segment == active ? screen.memory() : absentVideoMemory_.data();
}

// --- The door's calls ----------------------------------------------------------------------

namespace {

bool IsPollPort(uint16_t port) {
  for (uint16_t base : kComBase) {
    if (port == base + uart_reg::kLineStatus || port == base + uart_reg::kModemStatus) return true;
  }
  return false;
}

}  // namespace

uint8_t PortIn(uint16_t port) {
  Machine& machine = Machine::Current();
  machine.DeliverInterrupts();
  const uint8_t value = machine.ports.In(port);
  if (IsPollPort(port))
    machine.NotePoll();
  else
    machine.NoteProgress();
  return value;
}

void PortOut(uint16_t port, uint8_t value) {
  Machine& machine = Machine::Current();
  machine.DeliverInterrupts();
  machine.ports.Out(port, value);
  machine.NoteProgress();
  machine.DeliverInterrupts();
}

void DisableInterrupts() {
  Machine::Current().cpu.interruptFlag = false;
}

void EnableInterrupts() {
  Machine& machine = Machine::Current();
  if (machine.cpu.inInterrupt) return;
  machine.cpu.interruptFlag = true;
  machine.DeliverInterrupts();
}

InterruptHandler GetIntVec(uint8_t vector) {
  return Machine::Current().cpu.vectors[vector];
}

void SetIntVec(uint8_t vector, InterruptHandler handler) {
  Machine::Current().cpu.vectors[vector] = handler;
}

namespace {

void VideoBios(Machine& machine, Registers& r) {
  switch (r.ah()) {
    case 0x01:
      machine.dos.cursorShape = r.cx;
      machine.screen.Touch();
      break;
    case 0x03:
      r.cx = machine.dos.cursorShape;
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
      machine.dos.currentDrive = r.dx & 0xFF;
      r.setAl(26);
      break;
    case 0x2B:
      // Set date with an impossible date: DOS refuses (AL = FFh) unless DESQview intercepts it.
      r.setAl(machine.dos.desqviewPresent && r.cx == 0x4445 && r.dx == 0x5351 ? 0 : 0xFF);
      break;
    case 0x2C: {
      const int64_t ms = machine.MsOfDay();
      r.cx = static_cast<uint16_t>(((ms / 3'600'000) << 8) | (ms / 60'000 % 60));
      r.dx = static_cast<uint16_t>(((ms / 1000 % 60) << 8) | (ms / 10 % 100));
      machine.NotePoll();
      break;
    }
    case 0x30:
      r.setAl(machine.dos.versionMajor);
      r.setAh(machine.dos.versionMinor);
      break;
  }
}

std::string Hex4(uint16_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4)
    text[i] = digits[value & 0xF];
  return text;
}

}  // namespace

void Intr(uint8_t number, Registers& r) {
  Machine& machine = Machine::Current();
  machine.DeliverInterrupts();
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

void HaltWithIdleSignature() {
  Machine& machine = Machine::Current();
  machine.cpu.interruptFlag = true;
  machine.dos.releaseCalls.push_back("hlt:35CA");
  machine.DeliverInterrupts();
}

uint16_t BiosTickWord() {
  Machine& machine = Machine::Current();
  machine.DeliverInterrupts();
  const uint16_t ticks = machine.TickWord();
  machine.NotePoll();
  return ticks;
}

TextScreen& Console() {
  return Machine::Current().screen;
}

bool KeyPressed() {
  Machine& machine = Machine::Current();
  machine.DeliverInterrupts();
  if (machine.keyboard.HasKey()) return true;
  machine.NotePoll();
  return machine.keyboard.HasKey();
}

uint8_t ReadKey() {
  while (!KeyPressed()) {
  }
  Machine& machine = Machine::Current();
  machine.NoteProgress();
  return machine.keyboard.Take();
}

std::string ConsoleReadLine() {
  TextScreen& screen = Console();
  std::string line;
  for (;;) {
    const uint8_t key = ReadKey();
    if (key == 0) {
      ReadKey();  // extended keys do nothing in line input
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

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  Registers r;
  r.setAh(0x2C);
  Intr(0x21, r);
  hour = r.ch();
  minute = r.cl();
  second = r.dh();
  hundredths = r.dl();
}

uint8_t* VideoMemory(uint16_t segment) {
  return Machine::Current().VideoMemory(segment);
}

int ParamCount() {
  return static_cast<int>(Machine::Current().dos.commandLine.size());
}

std::string ParamStr(int index) {
  const auto& words = Machine::Current().dos.commandLine;
  return index >= 1 && index <= static_cast<int>(words.size()) ? words[index - 1] : "";
}

std::string GetEnv(const std::string& name) {
  const auto& environment = Machine::Current().dos.environment;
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

int GetCurrentDir(std::string& directory) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return DosErrorFromErrno(errno);
  directory = buffer;
  return 0;
}

int ChDir(const std::string& directory) {
  return chdir(directory.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
}

void SwapVectors() {
  Machine::Current().SwapVectors();
}

int Exec(const std::string& path, const std::string& arguments) {
  Machine& machine = Machine::Current();
  if (path.empty()) return 2;
  const bool ran = machine.host.RunProgram(path, arguments);
  machine.NoteProgress();
  machine.screen.Touch();
  return ran ? 0 : 2;
}

void AddExitProc(InterruptHandler procedure) {
  Machine::Current().exitProcedures.push_back(procedure);
}

namespace {

void RunExitProcedures() {
  Machine& machine = Machine::Current();
  if (machine.exiting) return;  // an end during the exit procedure ends at once
  machine.exiting = true;
  std::vector<InterruptHandler> procedures;
  procedures.swap(machine.exitProcedures);
  for (auto it = procedures.rbegin(); it != procedures.rend(); ++it)
    (*it)();
}

}  // namespace

void Halt(int exitCode) {
  RunExitProcedures();
  throw ProgramEnd{exitCode};
}

void RunError(int errorNumber, const std::string& report) {
  RunExitProcedures();
  WriteSysopLine(report);
  throw ProgramEnd{errorNumber};
}

void WriteSysopLine(const std::string& line) {
  Machine& machine = Machine::Current();
  machine.screen.Write(line);
  machine.screen.Write("\r\n");
  machine.host.SysopMessage(line);
}

}  // namespace pc
