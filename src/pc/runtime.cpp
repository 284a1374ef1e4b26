// The program's end: exit procedures that run once on every way out, and the sysop's report.
#include "pc/machine.h"

namespace pc {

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
