#pragma once
// The sysop's drop to a command shell while the caller waits.

void DropToDos();
