#pragma once
// Every record of the program back at its start values: a fresh instance is a fresh start.

void ResetProgramState();
