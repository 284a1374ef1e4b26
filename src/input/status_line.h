#pragma once
// The sysop's status line on rows 24-25, drawn on the local screen only.

void StatusLine(bool clearFirst);
void HideCursor();
void RestoreCursor();
