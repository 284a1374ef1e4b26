#pragma once
// Text windows of each shape the screen treats apart, for tests that run the same case in each:
// as wide as the screen (its rows end to end in memory), narrower, one column, one row, one cell.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct TextWindow {
  const char* name;
  int left, top, right, bottom;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Holds(int column, int row) const {
    return column >= left && column <= right && row >= top && row <= bottom;
  }
};

inline void PrintTo(const TextWindow& window, std::ostream* out) {
  *out << window.name;
}

inline auto TextWindows() {
  return ::testing::Values(
      TextWindow{"WholeScreen", 1, 1, 80, 25}, TextWindow{"AboveTheStatusRows", 1, 1, 80, 23},
      TextWindow{"MiddleRows", 1, 6, 80, 17}, TextWindow{"Narrow", 10, 5, 30, 12},
      TextWindow{"RightColumn", 80, 1, 80, 25}, TextWindow{"OneRow", 1, 24, 80, 24},
      TextWindow{"OneCell", 5, 3, 5, 3});
}

inline std::string TextWindowName(const ::testing::TestParamInfo<TextWindow>& info) {
  return info.param.name;
}
