#pragma once
// Bringing the door layer up before the application's first step, and its exit procedure.
#include <string>

void DoorInit();
// Installed as the exit procedure by DoorInit: runs once at every end of the program.
void DoorExit();
// Hands the output path what it calls above itself (the status line after a clear screen).
void InstallOutputHooks();
// The caller's first name as DoorInit derives it: the name up to its first blank.
std::string FirstWord(const std::string& name);
