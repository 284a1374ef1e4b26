#pragma once
// The caller's answers to the cursor position requests the host sent itself (ESC [ row ; column
// R), taken out of what the caller sends, so that none reaches the door as keys.
#include <string>
#include <vector>

namespace host {

struct CursorPosition {
  int row = 0;
  int column = 0;
};

class CursorReports {
 public:
  // count more answers are due.
  void Expect(int count) { due_ += count; }
  // Moves bytes to keys, less the answers that were due. A possible answer at the end is held
  // for the next bytes while holdPartial, else passed on as keys.
  void Take(const std::string& bytes, std::string& keys, bool holdPartial);
  const std::vector<CursorPosition>& received() const { return received_; }

 private:
  // How many bytes of held_ are the beginning of an answer; the whole of held_ when complete.
  enum class Match { kNone, kPartial, kComplete };
  Match Matches() const;
  void TakeAnswer();

  int due_ = 0;
  std::string held_;
  std::vector<CursorPosition> received_;
};

}  // namespace host
