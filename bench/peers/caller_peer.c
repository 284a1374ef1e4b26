/* A caller whose own cost per key and per page is a C program's, for the rows that a Python
 * caller would pull toward 1.
 *   caller_peer board FD [PAGES_FILE]
 *       presses a key at every pause on descriptor FD up to the post question; prints the
 *       nanoseconds it took and the bytes shown; PAGES_FILE gets what came between two keys, each
 *       page as a 4-byte little-endian length and its bytes (as replay_peer reads them)
 *   caller_peer echo DOOR_FD PEER_FD KEYS
 *       KEYS round trips of a key to its echo, two on each descriptor in turn: on DOOR_FD a
 *       letter (echoed in 1 byte) and its erase (3 bytes), on PEER_FD two letters (1 byte each);
 *       prints one line a key, "door NS" or "peer NS" */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char kPause[] = "- Press any Key -";
static const char kPostQuestion[] = "Enter a Scrivlet? (Y/";
static const char kQuestionEnd[] = ") ";

static long long Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* What the caller has received, grown in place. */
struct Received {
  char* bytes;
  size_t length, capacity;
  size_t mark; /* where the next search begins */
};

static int Receive(int fd, struct Received* in) {
  if (in->capacity - in->length < 65536) {
    in->capacity = in->capacity * 2 + 65536;
    in->bytes = realloc(in->bytes, in->capacity);
    if (!in->bytes) return -1;
  }
  const ssize_t got = read(fd, in->bytes + in->length, in->capacity - in->length);
  if (got <= 0) return -1;
  in->length += (size_t)got;
  return 0;
}

static const char* Find(const struct Received* in, const char* text) {
  return memmem(in->bytes + in->mark, in->length - in->mark, text, strlen(text));
}

/* Reads up to the first of two texts after the mark and moves the mark past it: 0 for the
 * first, 1 for the second, -1 when the line ended. */
static int WaitFor(int fd, struct Received* in, const char* first, const char* second) {
  for (;;) {
    const char* a = Find(in, first);
    const char* b = second ? Find(in, second) : NULL;
    if (a || b) {
      const int which = !a || (b && b < a);
      in->mark = (size_t)((which ? b : a) - in->bytes) + strlen(which ? second : first);
      return which;
    }
    if (Receive(fd, in) != 0) return -1;
  }
}

static void WritePage(FILE* pages, const char* bytes, size_t length) {
  const unsigned char size[4] = {length & 0xFF, (length >> 8) & 0xFF, (length >> 16) & 0xFF,
                                 (length >> 24) & 0xFF};
  fwrite(size, 1, 4, pages);
  fwrite(bytes, 1, length, pages);
}

static int Board(int fd, const char* pagesPath) {
  FILE* pages = pagesPath ? fopen(pagesPath, "wb") : NULL;
  if (pagesPath && !pages) return 1;
  struct Received in = {0};
  size_t cut = 0;
  const long long start = Now();
  for (;;) {
    const int found = WaitFor(fd, &in, kPause, kPostQuestion);
    if (found < 0) return 1;
    if (found == 1 && WaitFor(fd, &in, kQuestionEnd, NULL) < 0) return 1;
    if (pages) WritePage(pages, in.bytes + cut, in.mark - cut);
    cut = in.mark;
    if (found == 1) break;
    if (write(fd, " ", 1) != 1) return 1;
  }
  printf("%lld %zu\n", Now() - start, in.mark);
  if (pages) fclose(pages);
  return 0;
}

/* One key's round trip to the end of its echo, in nanoseconds; -1 when the line ended. */
static long long RoundTrip(int fd, char key, size_t echo) {
  char bytes[64];
  const long long start = Now();
  if (write(fd, &key, 1) != 1) return -1;
  for (size_t got = 0; got < echo;) {
    const ssize_t chunk = read(fd, bytes, sizeof bytes);
    if (chunk <= 0) return -1;
    got += (size_t)chunk;
  }
  return Now() - start;
}

static int Echo(int door, int peer, long keys) {
  static const char kDoorKeys[] = {'x', '\b'};
  static const size_t kDoorEchoes[] = {1, 3};
  for (long n = 0; n < keys; n += 2) {
    for (int turn = 0; turn < 2; ++turn) {
      const long long took = RoundTrip(door, kDoorKeys[turn], kDoorEchoes[turn]);
      if (took < 0) return 1;
      printf("door %lld\n", took);
    }
    for (int turn = 0; turn < 2; ++turn) {
      const long long took = RoundTrip(peer, 'x', 1);
      if (took < 0) return 1;
      printf("peer %lld\n", took);
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && strcmp(argv[1], "board") == 0)
    return Board(atoi(argv[2]), argc == 4 ? argv[3] : NULL);
  if (argc == 5 && strcmp(argv[1], "echo") == 0)
    return Echo(atoi(argv[2]), atoi(argv[3]), atol(argv[4]));
  fprintf(stderr,
          "usage: caller_peer board FD [PAGES_FILE]\n"
          "       caller_peer echo DOOR_FD PEER_FD KEYS\n");
  return 2;
}
