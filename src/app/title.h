#pragma once
// The title screen: a rule, the program's name in block letters with its version, an empty line.

void ShowTitle();
