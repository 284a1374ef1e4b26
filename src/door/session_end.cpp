/*
 * Defines the one record of the session's end, empty at the start.
 */
#include "door/session_end.h"

SessionEnd sessionEnd;
