#pragma once
// Closing a descriptor without waiting for it. The last close of a file that has been renamed
// over or removed frees its blocks then and there, which for a post file of 80 MB takes tens of
// milliseconds (longer still where the disk is told of every freed block). Handed here, the
// descriptor is closed by a thread of its own while the door goes on.
//
// The thread blocks every signal, so signals still reach the door's own thread. A program the
// door starts meanwhile gets the descriptor only if it was opened without O_CLOEXEC; should the
// door end first, the kernel finishes the close as the process ends.
namespace pc {

// Takes the descriptor over and closes it in the background (here, when no thread starts).
void CloseInBackground(int fd);
// Returns once every descriptor handed to CloseInBackground is closed.
void WaitForBackgroundCloses();

}  // namespace pc
