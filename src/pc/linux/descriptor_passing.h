#pragma once
// A descriptor sent to another process over a Unix socket, in a message of one byte. Both calls
// are safe in a child forked from a process that may have threads.

namespace pc {

// False when the message could not be sent.
bool SendDescriptor(int socket, int fd);
// The descriptor that came, close-on-exec; -1 when the message carried none or none came.
int ReceiveDescriptor(int socket);

}  // namespace pc
