/* The floor of the door's output: the pages a caller saw, replayed over loopback from memory.
 *   replay_peer PAGES_FILE
 * Listens on a free loopback port, prints it, takes one caller, then sends page after page in
 * 4 KiB writes and waits for one key between pages. PAGES_FILE holds each page as a 4-byte
 * little-endian length and its bytes. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "peer_socket.h"

static unsigned char* ReadWhole(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  fseek(file, 0, SEEK_END);
  *size = ftell(file);
  fseek(file, 0, SEEK_SET);
  unsigned char* bytes = malloc((size_t)*size + 1);
  if (bytes && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) *size = -1;
  fclose(file);
  return bytes;
}

static int SendAll(int fd, const unsigned char* bytes, size_t length) {
  while (length > 0) {
    const size_t chunk = length < 4096 ? length : 4096;
    const ssize_t sent = write(fd, bytes, chunk);
    if (sent <= 0) return -1;
    bytes += sent;
    length -= (size_t)sent;
  }
  return 0;
}

int main(int argc, char** argv) {
  long size = 0;
  unsigned char* pages = argc == 2 ? ReadWhole(argv[1], &size) : NULL;
  if (!pages || size < 0) {
    fprintf(stderr, "usage: replay_peer PAGES_FILE\n");
    return 2;
  }
  const int caller = AcceptOneCaller();
  if (caller < 0) return 1;
  for (long at = 0; at + 4 <= size;) {
    const size_t length = (size_t)pages[at] | (size_t)pages[at + 1] << 8 |
                          (size_t)pages[at + 2] << 16 | (size_t)pages[at + 3] << 24;
    at += 4;
    if (SendAll(caller, pages + at, length) != 0) return 1;
    at += (long)length;
    unsigned char key;
    if (at < size && read(caller, &key, 1) != 1) return 1;
  }
  /* Keys typed ahead and not read would reset the line: the caller ends it once it has all. */
  shutdown(caller, SHUT_WR);
  unsigned char rest[4096];
  while (read(caller, rest, sizeof rest) > 0) {
  }
  close(caller);
  return 0;
}
