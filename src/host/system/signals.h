#pragma once
// The signals the host answers: SIGTERM and SIGINT end the program through its exit procedure,
// SIGHUP says a terminal hung up, SIGPIPE is ignored, and so is SIGTSTP when the door has no
// controlling terminal. The handlers only set flags and wake a self-pipe that every wait of the
// host polls.
namespace host {

void InstallSignalHandlers();
// SIGCHLD wakes the pipe too: for a wait on a child where the kernel gives no pidfd.
void WakeOnChildEnds();
// Readable whenever a signal has arrived since the pipe was last drained.
int SignalWakeFd();
// Drains the pipe when a signal came since the last drain.
void TakeWakeUps();
// Drains the pipe: for the wait that saw it readable.
void DrainWakeUps();
// SIGTERM or SIGINT, once per arrival; 0 when none came.
int TakeTerminateRequest();
// True once per SIGHUP.
bool TakeHangup();
// Whether a signal that may end the program waits to be taken, without taking it.
bool EndingSignalPending();
// In a child about to run a program: the signals the door answers or ignores act as by default.
void RestoreDefaultSignals();

}  // namespace host
