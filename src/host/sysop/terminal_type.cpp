#include "host/sysop/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

std::string TerminalDrawingProblem() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  const std::string named = std::string("TERM=") + term;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return named + " is not in terminfo";
  // A terminal that cannot place the cursor (dumb, a printing one) shows one row at most.
  const char* placeCursor = tigetstr("cup");
  const bool placesCursor = placeCursor && placeCursor != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return placesCursor ? "" : named + " cannot place the cursor";
}

}  // namespace host
