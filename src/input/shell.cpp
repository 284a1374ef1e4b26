#include "input/shell.h"

void DropToDos() {}
