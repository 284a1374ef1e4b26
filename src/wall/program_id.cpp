/*
 * Gives the program's name and version, joined at compile time.
 */
#include "wall/echo_message.h"

namespace wall {

const char* ProgramId() {
  return "Scrivlet " SCRIVLET_VERSION;
}

}  // namespace wall
