#pragma once
// Which multitasking host the door runs under, and handing it the rest of an idle time slice.
#include <cstdint>

enum MultitaskerKind : uint16_t {
  kNoMultitasker = 0,
  kDesqview = 1,
  kWindowsEnhanced = 2,
  kOs2v20 = 3,
  kOs2v21 = 4,
};

uint16_t DetectMultitasker();
void GiveUpTimeSlice();
