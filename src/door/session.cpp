/*
 * Defines the one session record, which begins with its member initialisers.
 */
#include "door/session.h"

DoorSession session;
