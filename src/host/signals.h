#pragma once
// The signals the host answers: SIGTERM and SIGINT end the program through its exit procedure,
// SIGHUP is a lost carrier, SIGPIPE is ignored. The handlers only set flags and wake a self-pipe
// that every wait of the host polls.
namespace host {

void InstallSignalHandlers();
// Readable whenever a signal has arrived since the last TakeWakeUps().
int SignalWakeFd();
void TakeWakeUps();
// True once per SIGTERM or SIGINT.
bool TakeTerminateRequest();
// True once per SIGHUP.
bool TakeHangup();

}  // namespace host
