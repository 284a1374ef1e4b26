/* A caller who reads the board at its own pace, in C so that its own cost per page is small
 * beside the door's:
 *   paced_caller PORT [PAGES_FILE]
 * Connects to PORT on loopback, presses a key at every pause up to the post question, then
 * prints the seconds from the connection to the question and the bytes shown. PAGES_FILE, when
 * given, gets what came between two keys, each page as a 4-byte little-endian length and its
 * bytes (what replay_peer sends). */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static const char kPause[] = "- Press any Key -";
static const char kPostQuestion[] = "Enter a Scrivlet? (Y/";
static const char kQuestionEnd[] = ") ";

struct Shown {
  char* bytes;
  size_t size, capacity;
  size_t mark; /* where the next search begins */
};

static int Connect(int port) {
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons((unsigned short)port);
  /* The door listens once it has started: try for up to two seconds. */
  for (int tries = 0; tries < 400; ++tries) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (connect(fd, (struct sockaddr*)&address, sizeof address) == 0) return fd;
    close(fd);
    const struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  return -1;
}

static int Receive(int fd, struct Shown* shown) {
  if (shown->capacity - shown->size < 65536) {
    shown->capacity = shown->capacity * 2 + 65536;
    shown->bytes = realloc(shown->bytes, shown->capacity);
    if (!shown->bytes) return -1;
  }
  const ssize_t got = read(fd, shown->bytes + shown->size, shown->capacity - shown->size);
  if (got <= 0) return -1;
  shown->size += (size_t)got;
  return 0;
}

/* Reads until text follows the mark, and moves the mark past it. */
static int WaitFor(int fd, struct Shown* shown, const char* text) {
  const size_t length = strlen(text);
  for (;;) {
    const char* found = memmem(shown->bytes + shown->mark, shown->size - shown->mark, text, length);
    if (found) {
      shown->mark = (size_t)(found - shown->bytes) + length;
      return 0;
    }
    if (shown->size - shown->mark >= length) shown->mark = shown->size - length + 1;
    if (Receive(fd, shown) != 0) return -1;
  }
}

/* Reads until a pause or the post question follows the mark: 1 at the question. */
static int NextStop(int fd, struct Shown* shown) {
  for (;;) {
    const char* from = shown->bytes + shown->mark;
    const size_t left = shown->size - shown->mark;
    const char* pause = memmem(from, left, kPause, strlen(kPause));
    const char* question = memmem(from, left, kPostQuestion, strlen(kPostQuestion));
    if (question && (!pause || question < pause)) {
      shown->mark = (size_t)(question - shown->bytes) + strlen(kPostQuestion);
      return WaitFor(fd, shown, kQuestionEnd) == 0 ? 1 : -1;
    }
    if (pause) {
      shown->mark = (size_t)(pause - shown->bytes) + strlen(kPause);
      return 0;
    }
    const size_t keep = strlen(kPostQuestion);
    if (left >= keep) shown->mark = shown->size - keep + 1;
    if (Receive(fd, shown) != 0) return -1;
  }
}

static void WritePage(FILE* pages, const char* bytes, size_t length) {
  const unsigned char header[4] = {(unsigned char)length, (unsigned char)(length >> 8),
                                   (unsigned char)(length >> 16), (unsigned char)(length >> 24)};
  fwrite(header, 1, sizeof header, pages);
  fwrite(bytes, 1, length, pages);
}

static double Seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: paced_caller PORT [PAGES_FILE]\n");
    return 2;
  }
  FILE* pages = argc == 3 ? fopen(argv[2], "wb") : NULL;
  if (argc == 3 && !pages) {
    perror(argv[2]);
    return 1;
  }
  const int fd = Connect(atoi(argv[1]));
  if (fd < 0) {
    fprintf(stderr, "paced_caller: nothing listens on port %s\n", argv[1]);
    return 1;
  }
  struct Shown shown = {0};
  const double start = Seconds();
  size_t pageStart = 0;
  for (;;) {
    const int stop = NextStop(fd, &shown);
    if (stop < 0) {
      fprintf(stderr, "paced_caller: the line ended before the post question\n");
      return 1;
    }
    if (pages) WritePage(pages, shown.bytes + pageStart, shown.mark - pageStart);
    pageStart = shown.mark;
    if (stop == 1) break;
    if (write(fd, " ", 1) != 1) return 1;
  }
  const double took = Seconds() - start;
  printf("%.6f %zu\n", took, shown.mark);
  if (pages) fclose(pages);
  close(fd);
  free(shown.bytes);
  return 0;
}
