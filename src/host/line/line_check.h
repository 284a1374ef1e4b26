#pragma once
// Whether a caller's line looks usable, judged without opening it: a path by its type and access
// rights, a descriptor by fstat, a host and port by their form alone.
#include <string>

#include "host/line/line_form.h"

namespace host {

struct LineVerdict {
  bool usable = true;
  std::string words;  // what the line is, or why it is not usable
};

LineVerdict JudgeLine(const LineForm& form);

}  // namespace host
