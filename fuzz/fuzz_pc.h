#pragma once
// A fresh modelled PC with a caller on COM1 for one fuzz input, and a directory for its files.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "pc/machine.h"
#include "support/scripted_host.h"
#include "support/test_peer.h"

struct FuzzPc {
  FuzzPc() {
    ResetProgramState();
    pc::Machine::MakeCurrent(&machine);
    machine.ConnectCom(1, &peer);
    machine.screen.Window(1, 1, 80, 23);
  }
  ~FuzzPc() { pc::Machine::MakeCurrent(nullptr); }
  ScriptedHost host;
  pc::Machine machine{host};
  TestPeer peer;
};

// One scratch directory for the whole run of a target.
inline const std::filesystem::path& FuzzDirectory() {
  static const std::filesystem::path directory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "scrivlet-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return directory;
}
