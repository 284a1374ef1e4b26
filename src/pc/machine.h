#pragma once
// The modelled PC and the calls the door makes into it. Interrupts are taken between those
// calls, as a real CPU takes them between instructions.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "pc/port_bus.h"
#include "pc/text_screen.h"
#include "pc/uart.h"

namespace pc {

// Thrown to end the program; main and the test fixture catch it.
struct ProgramEnd {
  int exitCode;
};

inline constexpr std::array<uint16_t, 4> kComBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<int, 4> kComIrq = {4, 3, 4, 3};

class Machine {
 public:
  explicit Machine(Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine that the door's calls reach.
  // Inline: the door reaches the PC on every byte it writes.
  static Machine& Current() {
    if (!current_) NoMachineRunning();
    return *current_;
  }
  static void MakeCurrent(Machine* machine);

  Host& host;
  PortBus ports;
  InterruptControllers pics;
  Cpu cpu;
  TextScreen screen;
  Keyboard keyboard;
  DosState dos;

  Uart16550& Com(int number) { return *uarts_[number - 1]; }  // 1-4
  void ConnectCom(int number, SerialLine* line) { Com(number).Connect(line); }
  // Puts COM n on another interrupt line, as a jumper on the card would.
  void WireComIrq(int number, int irq);

  // Between two of the door's calls the hardware runs: the clock is looked at, the UARTs take
  // what their lines hold, at most once a millisecond (a line must not cost a system call or a
  // clock read per byte sent), and waiting interrupts are delivered. Called on each entry from the
  // door, with the idle accounting. Inline: a byte sent takes several, and most calls only count
  // down to the next look: every call while a line is raised, else one in callsPerClockLook_.
  void RunHardwareBetweenCalls() {
    if (--callsUntilLook_ < 0) [[unlikely]]
      LookBetweenCalls();
  }
  // A polled status register was read. After kIdleStreak such reads in a row the door is taken
  // for idle and the PC waits (WaitIdle, for as long as IdleUntilMs says). Inline: the driver polls
  // two registers for every byte it sends.
  void NotePollAndIdleAfterAStreak() { NoteRead(true); }
  void NoteProgress() { pollStreak_ = 0; }
  // A port was read: a polled register's read adds to the streak, any other ends it.
  void NoteRead(bool polled) {
    pollStreak_ = polled ? pollStreak_ + 1 : 0;
    if (pollStreak_ >= kIdleStreak) [[unlikely]]
      IdleAfterAStreak();
  }
  // An operation of several calls (pc/port_operation.h) that counts them once: how many calls
  // may come before the next runs the hardware, and the streak as the calls began.
  int CallsBeforeLook() const { return callsUntilLook_; }
  int pollStreak() const { return pollStreak_; }
  // Such an operation's calls were made: as many as the hardware would have counted down, begun
  // at countdownBefore, and the streak they leave. A look that fell due during them (a line
  // raised) counts them toward it.
  void CountCallsMade(int calls, int countdownBefore, int streak) {
    if (callsUntilLook_ == countdownBefore)
      callsUntilLook_ -= calls;
    else
      callsSinceClockLook_ += calls;
    pollStreak_ = streak;
  }
  // The door took a byte from its ring: more may wait there, so the next idle pass must not
  // sleep.
  void NoteInputTaken() {
    NoteProgress();
    inputTaken_ = true;
    nothingDueForMs_.reset();
  }

  int64_t NowMs() { return host.NowMs(); }
  // The time as the PC last read it, at most a few of the door's calls ago: for looks that need
  // a millisecond's precision but must not cost a clock read per byte sent.
  int64_t RecentMs() const { return recentMs_; }
  int64_t MsOfDay() { return NowMs() % kMsPerDay; }
  uint16_t TickWord();
  int64_t NextTickMs();
  // The door counts ticks (a send budget, the wait for a position report): its idle passes
  // must see each one. Other waits look at the time of day and may sleep longer.
  void NoteTicksWatched() { ticksWatched_ = true; }
  // The door's next idle pass may sleep this long: nothing it looks at by the clock is due
  // before. Holds for that pass only, and not once the door has taken a key.
  void NoteNothingDueFor(int64_t milliseconds) { nothingDueForMs_ = milliseconds; }
  void ForgetWhatIsDue() { nothingDueForMs_.reset(); }
  // The driver waits for the transmitter of COM n: a line that says by when it will take the
  // byte at the latest, and wakes the host's wait once it has room, spares a look at every tick.
  void NoteWaitForTransmitter(int number) { transmitterWaited_ = number; }

  // The vectors the program's start-up code took over, swapped around running a program.
  void SwapVectors();
  uint8_t* VideoMemory(uint16_t segment);

  // Exit procedures, run once on every end of the program.
  std::vector<InterruptHandler> exitProcedures;
  bool exiting = false;

  static constexpr int64_t kMsPerDay = 86'400'000;
  static constexpr int kIdleStreak = 8;
  // A busy door makes thousands of calls a millisecond, and a clock read costs as much as
  // several calls: the looks follow the pace of the calls, a few a millisecond, but at least one
  // in kMostCallsPerClockLook and at most one in kFewestCallsPerClockLook.
  static constexpr int kFewestCallsPerClockLook = 32;
  static constexpr int kMostCallsPerClockLook = 1024;
  static constexpr int kClockLooksPerMs = 8;
  // How long an idle pass may sleep when the door counts no ticks and has said nothing of what
  // is due (NoteNothingDueFor); a key or a byte ends it.
  static constexpr int64_t kUntickedIdleMs = 1000;

 private:
  [[noreturn]] static void NoMachineRunning();
  void RaiseComLine(int number, bool raised);
  // True when a UART took a byte from its line.
  bool PumpLines();
  void PumpLinesWhenDue();
  void FollowThePaceOfCalls();
  void LookBetweenCalls();
  void ScheduleNextLook();
  void LookAtNextCall();
  void TakeInterrupts();
  void IdleAfterAStreak();
  void WaitIdle();
  // Until when the idle pass may sleep.
  int64_t IdleUntilMs();

  std::array<std::unique_ptr<Uart16550>, 4> uarts_;
  std::array<int, 4> comIrq_ = kComIrq;
  std::array<bool, 4> comLine_{};
  std::array<uint8_t, TextScreen::kBytes> absentVideoMemory_{};
  std::vector<std::pair<uint8_t, InterruptHandler>> swappedVectors_;
  static inline Machine* current_ = nullptr;
  int pollStreak_ = 0;
  int callsSinceClockLook_ = 0;
  int callsPerClockLook_ = kFewestCallsPerClockLook;
  // The pace of the calls: how many since a look last saw the clock move, and when that was.
  int64_t callsSinceClockMoved_ = 0;
  int64_t clockMovedAtMs_;
  int lookEvery_ = 1;  // calls from one look to the next
  int callsUntilLook_ = 0;
  bool ticksWatched_ = false;
  bool inputTaken_ = false;
  std::optional<int64_t> nothingDueForMs_;
  int transmitterWaited_ = 0;  // COM n, 0 for none
  int64_t linesPumpedAtMs_ = -kMsPerDay;
  int64_t recentMs_;
};

// --- The door's calls into the PC ---------------------------------------------------------

// Inline, always, as the bus is: the driver makes several of these calls for every byte it
// sends, and they must fold into its own code.

// The door's port calls and its changes of the interrupt flag, made through the machine that is
// current when the calls begin: a driver's operation (a byte sent, an interrupt served) names
// the machine once, not once a call. Each call's bookkeeping has its home here, whichever way
// the bus goes: the hardware runs before the access (and after a write, which may raise a
// line), and a read of a polled register counts toward the idle streak.
class PortCalls {
 public:
  PortCalls() : machine_(Machine::Current()) {}

  [[gnu::always_inline]] uint8_t In(uint16_t port) {
    machine_.RunHardwareBetweenCalls();
    return Noted(machine_.ports.In(port));
  }
  [[gnu::always_inline]] void Out(uint16_t port, uint8_t value) {
    Write([port, value](PortBus& bus) { bus.Out(port, value); });
  }
  // The register at base + kOffset of a Device, where the caller knows the register at compile
  // time (a driver's register offsets): the bus reaches its work inline.
  // Whether such a register is polled is known at compile time too, where the bus leads to it.
  template <class Device, uint16_t kOffset>
  [[gnu::always_inline]] uint8_t In(uint16_t base) {
    machine_.RunHardwareBetweenCalls();
    return Noted(machine_.ports.InAt<Device, kOffset>(base));
  }
  template <class Device, uint16_t kOffset>
  [[gnu::always_inline]] void Out(uint16_t base, uint8_t value) {
    Write([base, value](PortBus& bus) { bus.OutAt<Device, kOffset>(base, value); });
  }

  [[gnu::always_inline]] void DisableInterrupts() {
    machine_.ports.RecordInterruptFlag(false);
    machine_.cpu.interruptFlag = false;
  }
  [[gnu::always_inline]] void EnableInterrupts() {
    machine_.ports.RecordInterruptFlag(true);
    if (machine_.cpu.inInterrupt) return;
    machine_.cpu.interruptFlag = true;
    machine_.RunHardwareBetweenCalls();
  }
  Machine& machine() { return machine_; }

 private:
  [[gnu::always_inline]] uint8_t Noted(PortBus::Reading reading) {
    machine_.NoteRead(reading.polled);
    return reading.value;
  }
  template <class Access>
  [[gnu::always_inline]] void Write(Access access) {
    machine_.RunHardwareBetweenCalls();
    access(machine_.ports);
    machine_.NoteProgress();
    machine_.RunHardwareBetweenCalls();
  }

  Machine& machine_;
};

inline uint8_t PortIn(uint16_t port) {
  return PortCalls().In(port);
}

inline void PortOut(uint16_t port, uint8_t value) {
  PortCalls().Out(port, value);
}

inline void DisableInterrupts() {
  PortCalls().DisableInterrupts();
}

inline void EnableInterrupts() {
  PortCalls().EnableInterrupts();
}

// The driver took a byte from its receive ring: work the modelled PC cannot see, so that it does
// not take the door for idle and sleep while the ring still holds bytes to read.
void NoteInputTaken();
// What the door knows of its own schedule, which the PC cannot see: nothing the door reads the
// clock for is due within milliseconds, so that the next idle pass need not wake before.
void NoteNothingDueFor(int32_t milliseconds);
// The door did work that the PC cannot tell from idle looks (a status line drawn from the
// clock): the polls it made were no idle ones, and its next idle pass may first say how long
// nothing is due.
void NoteWorkDone();
// The driver waits for the transmitter holding register of the port at basePort to empty.
void NoteWaitForTransmitter(uint16_t basePort);
InterruptHandler GetIntVec(uint8_t vector);
void SetIntVec(uint8_t vector, InterruptHandler handler);
// INT n: 10h (video: 01h, 03h, 0Fh), 15h (DESQview), 21h (19h, 0Eh, 2Bh, 2Ch, 30h), 2Fh.
void Intr(uint8_t number, Registers& registers);
// STI, HLT and the two signature bytes 0x35 0xCA that an OS/2 2.1 DOS session takes as idle.
void HaltWithIdleSignature();
// The BIOS tick word at 0040:006C.
uint16_t BiosTickWord();

inline TextScreen& Console() {
  return Machine::Current().screen;
}
bool KeyPressed();
uint8_t ReadKey();  // waits for a key
// The console's line input with echo and its own editing (for the local logon). Ctrl-C breaks
// it as DOS does, ending the program; an extended key's scan code goes to onExtendedKey.
std::string ConsoleReadLine(const std::function<void(uint8_t)>& onExtendedKey = nullptr);
void Delay(int milliseconds);
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
uint8_t* VideoMemory(uint16_t segment);

int ParamCount();
std::string ParamStr(int index);  // 1-based
std::string GetEnv(const std::string& name);
int GetCurrentDrive();
void SelectDrive(int drive);
// DOS error number, 0 on success. On Linux every drive shares the one file system.
int GetCurrentDir(std::string& directory);
int ChDir(const std::string& directory);
void SwapVectors();
// Runs a program and waits for it; DOS error number when it could not be started.
int Exec(const std::string& path, const std::string& arguments);

void AddExitProc(InterruptHandler procedure);
[[noreturn]] void Halt(int exitCode);
// An unchecked file error: the exit procedures run, the report line goes to the console.
[[noreturn]] void RunError(int errorNumber, const std::string& report);
// A line for the sysop on the local screen that also reaches the host.
void WriteSysopLine(const std::string& line);

}  // namespace pc
