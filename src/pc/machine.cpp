#include "pc/machine.h"

#include <algorithm>
#include <stdexcept>

#include "pc/bios_ticks.h"

namespace pc {

namespace {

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

}  // namespace

Machine::Machine(Host& hostToUse)
    : host(hostToUse), clockMovedAtMs_(hostToUse.NowMs()), recentMs_(clockMovedAtMs_) {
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
  if (current_ == this) current_ = nullptr;
}

void Machine::NoMachineRunning() {
  throw std::logic_error("no modelled PC is running");
}

void Machine::MakeCurrent(Machine* machine) {
  current_ = machine;
}

void Machine::WireComIrq(int number, int irq) {
  RaiseComLine(number, false);
  comIrq_[number - 1] = irq;
  RaiseComLine(number, Com(number).irqRaised());  // the UART's output now reaches this line
}

void Machine::RaiseComLine(int number, bool raised) {
  comLine_[number - 1] = raised;
  // Ports that share a line (COM1 and COM3 on IRQ 4) hold it up together.
  const int irq = comIrq_[number - 1];
  bool level = false;
  for (int other = 0; other < 4; ++other)
    level = level || (comIrq_[other] == irq && comLine_[other]);
  pics.SetLine(irq, level);
  if (level) LookAtNextCall();
}

bool Machine::PumpLines() {
  linesPumpedAtMs_ = recentMs_ = NowMs();
  bool received = false;
  for (const auto& uart : uarts_) {
    const int before = uart->receiveCount();
    uart->Pump();
    received = received || uart->receiveCount() != before;
  }
  return received;
}

void Machine::PumpLinesWhenDue() {
  recentMs_ = NowMs();
  FollowThePaceOfCalls();
  if (recentMs_ <= linesPumpedAtMs_) return;
  // The door is busy and waits for nothing: only a look tells what came meanwhile.
  for (const auto& uart : uarts_)
    if (uart->line()) uart->line()->LookAgain();
  PumpLines();
}

void Machine::FollowThePaceOfCalls() {
  callsSinceClockMoved_ += callsSinceClockLook_;
  callsSinceClockLook_ = 0;
  if (recentMs_ <= clockMovedAtMs_) return;
  const int64_t callsPerMs = callsSinceClockMoved_ / (recentMs_ - clockMovedAtMs_);
  callsPerClockLook_ = static_cast<int>(std::clamp<int64_t>(
      callsPerMs / kClockLooksPerMs, kFewestCallsPerClockLook, kMostCallsPerClockLook));
  callsSinceClockMoved_ = 0;
  clockMovedAtMs_ = recentMs_;
}

void Machine::LookBetweenCalls() {
  // Counts the calls made since the last look, and looks at every call until scheduled anew:
  // an interrupt routine run here calls in too.
  LookAtNextCall();
  if (callsSinceClockLook_ >= callsPerClockLook_) PumpLinesWhenDue();
  if (pics.anyLineRaised() && cpu.interruptFlag && !cpu.inInterrupt) TakeInterrupts();
  ScheduleNextLook();
}

void Machine::ScheduleNextLook() {
  lookEvery_ = pics.anyLineRaised() ? 1 : std::max(1, callsPerClockLook_ - callsSinceClockLook_);
  callsUntilLook_ = lookEvery_ - 1;
}

void Machine::LookAtNextCall() {
  callsSinceClockLook_ += lookEvery_ - 1 - callsUntilLook_;  // the calls made toward this look
  lookEvery_ = 1;
  callsUntilLook_ = 0;
}

void Machine::TakeInterrupts() {
  while (cpu.interruptFlag && !cpu.inInterrupt && pics.anyLineRaised()) {
    std::optional<uint8_t> vector = pics.Acknowledge();
    if (!vector) return;
    InterruptHandler handler = cpu.vectors[*vector];
    cpu.inInterrupt = true;
    cpu.interruptFlag = false;
    if (handler) handler();
    cpu.interruptFlag = true;  // IRET restores the flags
    cpu.inInterrupt = false;
    pollStreak_ = 0;  // the door has something new to look at
  }
}

void Machine::IdleAfterAStreak() {
  // An interrupt routine does not wait; the streak it counts ends when it returns.
  if (cpu.inInterrupt) return;
  pollStreak_ = 0;
  WaitIdle();
}

void Machine::WaitIdle() {
  // A key that was waiting before this pass is one the door is not reading now (it polls other
  // things, as the wait for an answer to the position request does): time passes for it all
  // the same.
  const bool keyWaiting = keyboard.HasKey();
  host.ServeWithoutWaiting();
  const bool keyArrived = !keyWaiting && keyboard.HasKey();
  const bool reading = inputTaken_;
  if (!PumpLines() && !keyArrived && !reading) {
    host.Idle(IdleUntilMs());
    PumpLines();
  }
  ticksWatched_ = false;
  inputTaken_ = false;
  nothingDueForMs_.reset();
  transmitterWaited_ = 0;
  RunHardwareBetweenCalls();
}

int64_t Machine::IdleUntilMs() {
  if (!ticksWatched_) return NowMs() + nothingDueForMs_.value_or(kUntickedIdleMs);
  // The budget counts ticks, but a line that ends the wait by itself at the budget's end
  // (its caller given up) need not be looked at on each.
  if (transmitterWaited_ != 0)
    if (SerialLine* line = Com(transmitterWaited_).line())
      if (const std::optional<int64_t> by = line->TransmitterReadyByMs()) return *by;
  return NextTickMs();
}

uint16_t Machine::TickWord() {
  // Counted from midnight.
  return static_cast<uint16_t>(TicksAfterMs(MsOfDay()));
}

int64_t Machine::NextTickMs() {
  const int64_t now = NowMs();
  const int64_t dayStart = now - now % kMsPerDay;
  const int64_t nextTick = TicksAfterMs(now % kMsPerDay) + 1;
  // The first millisecond that the tick has come by.
  return dayStart + (nextTick * kTimerCountsPerTick * 1000 + kTimerHz - 1) / kTimerHz;
}

void Machine::SwapVectors() {
  for (auto& [vector, handler] : swappedVectors_)
    std::swap(cpu.vectors[vector], handler);
}

uint8_t* Machine::VideoMemory(uint16_t segment) {
  const uint16_t active = dos.videoMode == 7 ? 0xB000 : 0xB800;
  return segment == active ? screen.memory() : absentVideoMemory_.data();
}

}  // namespace pc
