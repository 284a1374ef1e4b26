#pragma once
// The one line that tells a sysop who saw no screen how a session ended.
#include <string>

namespace host {

struct SessionEndFacts {
  std::string caller;  // as the drop file gives it, in code page 437
  int node = 0;
  int minutesUsed = 0;
  std::string reason;
  bool postSaved = false;
  std::string wallProblem;
};

// The caller's name in its PC glyphs: a control byte from the drop file stays a glyph.
std::string SessionEndReport(const SessionEndFacts& facts);

}  // namespace host
