#pragma once
// What the modelled PC needs from the world around it: a clock, a way to wait, the local keys,
// a program runner and a place for messages the sysop must see. Tests script it; the Linux host
// wires it to the real terminal, the wall clock and a real shell.
#include <cstdint>
#include <string>

namespace pc {

class Host {
 public:
  virtual ~Host() = default;
  // Milliseconds since the local midnight of the day the PC started; passes 86,400,000 when a
  // session runs over midnight.
  virtual int64_t NowMs() = 0;
  // The door has found no input several times in a row: block until the keyboard or a line may
  // have input, or until untilMs has come.
  virtual void Idle(int64_t untilMs) = 0;
  // The door looks for a key without waiting: hand waiting local keys to the keyboard, and do
  // whatever else of the host's own work must not wait for the next idle wait (which may end
  // the program, as a signal asks).
  virtual void ServeWithoutWaiting() {}
  virtual void Pause(int milliseconds) = 0;
  // Runs a program and waits for it; false when it could not be started.
  virtual bool RunProgram(const std::string& path, const std::string& arguments) = 0;
  // A line the sysop must see even where no local screen is shown (start-up errors, reports).
  virtual void SysopMessage(const std::string& /*line*/) {}
  virtual void Bell() {}
};

}  // namespace pc
