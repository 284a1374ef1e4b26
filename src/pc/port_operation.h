#pragma once
// A driver's operation on one device (a byte sent): its port calls in order, each reaching the
// device's register as it would one by one. Where nothing between the calls could tell, their
// bookkeeping is done once for all of them: no test logs the bus, the device owns its block of
// addresses, and no look at the hardware falls due within the operation (none is due within the
// calls reserved, and none is made due by what a call does: a write, or a read that the device
// says may change its interrupt line). Otherwise, from the call where that
// stops holding, each call goes the whole way (PortCalls).
#include <cstdint>

#include "pc/machine.h"

namespace pc {

template <class Device>
class PortOperation {
 public:
  // reserved: how many times the calls would run the hardware at most (once for a read and
  // for setting the interrupt flag, twice for a write).
  PortOperation(uint16_t base, int reserved)
      : base_(base),
        reserved_(reserved),
        countdownBefore_(machine().CallsBeforeLook()),
        streak_(machine().pollStreak()),
        direct_(countdownBefore_ >= reserved
                    ? machine().ports.template DeviceOwningBlockAt<Device>(base)
                    : nullptr) {}
  [[gnu::always_inline]] ~PortOperation() { Settle(); }
  PortOperation(const PortOperation&) = delete;
  PortOperation& operator=(const PortOperation&) = delete;

  template <uint16_t kOffset>
  [[gnu::always_inline]] uint8_t In() {
    if (!Direct(1)) return calls_.template In<Device, kOffset>(base_);
    ++made_;
    const uint8_t value = direct_->ReadRegister(kOffset);
    constexpr bool kPolled = Device::IsPolled(kOffset);
    const bool lookFellDue = Device::ReadMayRaise(kOffset) && LookFellDue();
    if (lookFellDue || (kPolled && streak_ + 1 >= Machine::kIdleStreak)) [[unlikely]] {
      Settle();
      machine().NoteRead(kPolled);
      return value;
    }
    streak_ = kPolled ? streak_ + 1 : 0;
    return value;
  }
  template <uint16_t kOffset>
  [[gnu::always_inline]] void Out(uint8_t value) {
    if (!Direct(2)) return calls_.template Out<Device, kOffset>(base_, value);
    ++made_;
    direct_->WriteRegister(kOffset, value);
    streak_ = 0;
    if (LookFellDue()) [[unlikely]] {
      Settle();
      return machine().RunHardwareBetweenCalls();
    }
    ++made_;
  }
  // No log to note them in: the flag alone.
  [[gnu::always_inline]] void DisableInterrupts() {
    if (!Direct(0)) return calls_.DisableInterrupts();
    machine().cpu.interruptFlag = false;
  }
  [[gnu::always_inline]] void EnableInterrupts() {
    if (!Direct(1)) return calls_.EnableInterrupts();
    if (machine().cpu.inInterrupt) return;
    machine().cpu.interruptFlag = true;
    ++made_;
  }

  // The calls made so far are counted; the rest go the whole way.
  [[gnu::always_inline]] void Settle() {
    if (!direct_) return;
    machine().CountCallsMade(made_, countdownBefore_, streak_);
    direct_ = nullptr;
  }

 private:
  [[gnu::always_inline]] Machine& machine() { return calls_.machine(); }
  // Whether the next call, which runs the hardware runs times, may go directly.
  [[gnu::always_inline]] bool Direct(int runs) {
    if (direct_ && made_ + runs > reserved_) [[unlikely]]
      Settle();
    return direct_ != nullptr;
  }
  // A call's work raised a line: the next call would look at the hardware.
  [[gnu::always_inline]] bool LookFellDue() {
    return machine().CallsBeforeLook() != countdownBefore_;
  }

  PortCalls calls_;
  const uint16_t base_;
  const int reserved_;
  const int countdownBefore_;
  int streak_;
  int made_ = 0;
  Device* direct_;
};

}  // namespace pc
