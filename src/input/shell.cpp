#include "input/shell.h"

#include <string>

#include "door/session.h"
#include "input/screen_copy.h"
#include "pc/machine.h"
#include "terminal/output.h"

namespace {

// The drive and directory the door works in, kept across the shell.
struct WorkingPlace {
  int drive;
  std::string directory;
};

[[noreturn]] void DirectoryLost(int error, const std::string& directory) {
  pc::RunError(error, "Runtime error " + std::to_string(error) +
                          ": cannot return to the door's directory " + directory);
}

WorkingPlace NoteWorkingPlace() {
  WorkingPlace place{pc::GetCurrentDrive(), ""};
  if (const int error = pc::GetCurrentDir(place.directory); error != 0)
    DirectoryLost(error, place.directory);
  return place;
}

void ReturnToWorkingPlace(const WorkingPlace& place) {
  pc::SelectDrive(place.drive);
  if (const int error = pc::ChDir(place.directory); error != 0)
    DirectoryLost(error, place.directory);
}

// On the local screen only: the caller keeps the notice.
void ShowLocalHint() {
  pc::TextScreen& screen = pc::Console();
  screen.localAttr = 7;
  screen.ClrScr();
  screen.Write("Type EXIT to return to the door.....\r\n");
}

// The program's own vectors are handed back while the shell runs; the serial driver's stays,
// so the caller's bytes keep arriving. A shell that cannot be run is not reported.
void RunCommandShell() {
  pc::SwapVectors();
  pc::Exec(pc::GetEnv("COMSPEC"), "");
  pc::SwapVectors();
}

}  // namespace

void DropToDos() {
  const ScreenPlace entry = NoteScreenPlace();
  SaveScreenRect(1, 1, 80, 25, session.shellScreen.data());
  DoorSetColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn("Your sysop has dropped to DOS.....");
  const WorkingPlace place = NoteWorkingPlace();
  ShowLocalHint();
  RunCommandShell();
  ReturnToWorkingPlace(place);
  RestoreScreenRect(1, 1, 80, 25, session.shellScreen.data());
  pc::Console().GotoXY(entry.column, entry.row);
  ReplayScreenCopy(session.shellScreen, entry);
}
