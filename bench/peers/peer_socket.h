/* The peers' side of a loopback line: a listening socket on a free port, announced on stdout. */
#pragma once

/* Prints the port and returns the first caller's socket, or -1. */
int AcceptOneCaller(void);
