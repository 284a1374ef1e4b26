/*
 * Probes for a host through software interrupts and gives up idle time by the call that suits the
 * one found. The kind number joins the two halves: detection stores it in the session, and it then
 * indexes the release table.
 */
#include "door/multitasker.h"

#include "door/session.h"
#include "pc/machine.h"

namespace {

pc::Registers Call(uint8_t interrupt, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc::Intr(interrupt, r);
  return r;
}

bool DetectDesqview() {
  // This is the DOS call to set the date, with the letters DESQ in CX and DX. Plain DOS refuses
  // such a date with AL 0xFF.
  return Call(0x21, 0x2B01, 0x4445, 0x5351).al() != 0xFF;
}

bool DetectWindowsEnhanced() {
  const uint8_t al = Call(0x2F, 0x1600).al();
  return al >= 3 && al != 0x80 && al != 0xFF;
}

// DOS reports OS/2 2.x as version 20.xx: the major in AL, the minor in AH.
pc::Registers DosVersion() {
  return Call(0x21, 0x3000);
}
bool DetectOs2v20() {
  // Version 20.00 gives AH 0 and belongs here; 20.10 gives AH 10 and goes to the next test.
  return DosVersion().al() >= 20 && DosVersion().ah() < 10;
}
bool DetectOs2v21() {
  return DosVersion().al() >= 20 && DosVersion().ah() >= 10;
}

void ReleaseNothing() {}
void ReleaseDesqview() {
  // The pause in the middle must run on DESQview's own stack, so the first call switches to it and
  // the last switches back.
  Call(0x15, 0x101A);
  Call(0x15, 0x1000);
  Call(0x15, 0x1025);
}
void ReleaseWindows() {
  Call(0x2F, 0x1680);
}
void ReleaseOs2v21() {
  pc::HaltWithIdleSignature();
}

using Test = bool (*)();
using Release = void (*)();
// In the order of the kinds from 1 up, so kind 1 is at index 0; the release table has an entry for
// kind 0 as well.
constexpr Test kTests[] = {DetectDesqview, DetectWindowsEnhanced, DetectOs2v20, DetectOs2v21};
constexpr Release kReleases[] = {ReleaseNothing, ReleaseDesqview, ReleaseWindows, ReleaseWindows,
                                 ReleaseOs2v21};

}  // namespace

uint16_t DetectMultitasker() {
  for (uint16_t kind = kDesqview; kind <= kOs2v21; ++kind) {
    if (kTests[kind - 1]()) {
      session.multitasker = kind;
      return kind;
    }
  }
  return kNoMultitasker;
}

void GiveUpTimeSlice() {
  if (session.multitasker <= kOs2v21) kReleases[session.multitasker]();
}
