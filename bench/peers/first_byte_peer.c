/* The floor of start-up: a program that writes the door's first bytes to the caller's line.
 *   first_byte_peer FD FILE   writes FILE's bytes to descriptor FD and ends */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: first_byte_peer FD FILE\n");
    return 2;
  }
  const int line = atoi(argv[1]);
  const int file = open(argv[2], O_RDONLY);
  char bytes[65536];
  const ssize_t got = file < 0 ? -1 : read(file, bytes, sizeof bytes);
  return got > 0 && write(line, bytes, (size_t)got) == got ? 0 : 1;
}
