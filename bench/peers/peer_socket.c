/*
 * Binds port 0 on loopback, so the kernel picks a free port, and getsockname reads it back for
 * printing.
 */
#include "peer_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

int AcceptOneCaller(void) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, (struct sockaddr*)&address, &length) != 0)
    return -1;
  printf("%d\n", ntohs(address.sin_port));
  /* A piped stdout is fully buffered: unflushed, the port would stay unseen while accept blocks. */
  fflush(stdout);
  const int caller = accept(listener, NULL, NULL);
  close(listener);
  return caller;
}
