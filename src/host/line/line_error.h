#pragma once
// Why a line could not be opened, in words for the sysop.
#include <stdexcept>

namespace host {

struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host
