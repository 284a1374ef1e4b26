#pragma once
// What the layers above the board do when the board's posts change: set once at start-up, so
// that the board knows nothing of them (the board's web page is rewritten there).
using BoardChangedHook = void (*)();
void SetBoardChangedHook(BoardChangedHook hook);
// Called once the post file holds the change for good.
void BoardChanged();
