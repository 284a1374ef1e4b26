#include "pc/line_services.h"

#include "pc/machine.h"

namespace pc {

namespace {

SerialLine* ComLine(int number) {
  if (number < 1 || number > 4) return nullptr;
  return Machine::Current().Com(number).line();
}

}  // namespace

void HandOverComLine(int number, const LineHandover& handover) {
  if (SerialLine* line = ComLine(number)) line->TakeHandover(handover);
}

std::optional<LineLogon> TakeComLogon(int number) {
  SerialLine* line = ComLine(number);
  if (!line) return std::nullopt;
  std::optional<LineLogon> logon = line->TakeLogon();
  Machine::Current().NoteProgress();
  return logon;
}

void LearnComCaller(int number) {
  Machine& machine = Machine::Current();
  // The host settles whose the terminal is first, so a caller there has an open line to ask.
  machine.host.ServeWithoutWaiting();
  if (SerialLine* line = ComLine(number)) line->LearnCaller();
  machine.NoteProgress();
}

bool ComCallerGone(int number) {
  SerialLine* line = ComLine(number);
  return line && line->CallerGone();
}

}  // namespace pc
