/* The floor of a key's echo: every byte read is written straight back.
 *   echo_peer tcp     listens on a free loopback port, prints it, echoes the first caller
 *   echo_peer stdio   echoes standard input to standard output (a pty, for one) */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "peer_socket.h"

static int Echo(int in, int out) {
  char bytes[4096];
  for (;;) {
    const ssize_t got = read(in, bytes, sizeof bytes);
    if (got <= 0) return got == 0 ? 0 : 1;
    if (write(out, bytes, (size_t)got) != got) return 1;
  }
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "stdio") == 0) return Echo(0, 1);
  if (argc != 2 || strcmp(argv[1], "tcp") != 0) {
    fprintf(stderr, "usage: echo_peer tcp|stdio\n");
    return 2;
  }
  const int caller = AcceptOneCaller();
  return caller < 0 ? 1 : Echo(caller, caller);
}
