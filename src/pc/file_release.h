#pragma once
// Closing a descriptor without waiting for it. The last close of a file that has been renamed
// over or removed frees its blocks then and there, which for a post file of 80 MB takes tens of
// milliseconds (longer still where the disk is told of every freed block). Handed here, the
// descriptor's last reference goes to a short-lived process of its own, which closes it and ends:
// neither the caller's wait nor the end of the door's process waits for the freeing.
//
// That process is the door's grandchild (its parent ends at once and is reaped), in a session of
// its own, with every signal blocked and no descriptor but the one it frees, so nothing of the
// caller's line or the consoles stays open in it. It closes that one once its parent has ended,
// after the door let its own copy go: its close is the last, the one that frees.
namespace pc {

// Takes the descriptor over and has it closed in the background (here, when no process starts).
void CloseInBackground(int fd);
// Returns once every descriptor handed to CloseInBackground is closed (at once on a kernel
// without pidfds, where the process that closes it cannot be watched).
void WaitForBackgroundCloses();

}  // namespace pc
