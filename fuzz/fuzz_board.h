#pragma once
// The whole door on a fresh modelled PC, in a scratch directory of the fuzzer's process that
// holds the board's files, and the check that the post file stays what every reader expects.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "fuzz/fuzz_pc.h"
#include "support/door_sys_file.h"

namespace fuzz_board {

inline void Write(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

inline std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline std::filesystem::path& ScratchDirectory() {
  static std::filesystem::path directory;
  return directory;
}

// Made once a process, and the process's working directory from then on; removed at its exit.
inline void EnterScratchDirectory() {
  if (!ScratchDirectory().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-fuzz-XXXXXX").string();
  ScratchDirectory() = mkdtemp(pattern.data());
  std::filesystem::current_path(ScratchDirectory());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory(), ignored);
  });
}

// A caller on COM1 at 38400 with ANSI, allowed to post.
inline void WriteDoorSys() {
  Write("DOOR.SYS", DoorSysFile({{1, "COM1:"},
                                 {2, "38400"},
                                 {4, "1"},
                                 {10, "Fuzz Caller"},
                                 {15, "10"},
                                 {19, "45"},
                                 {20, "GR"}}));
}

// Runs the program as the board starts it; the exit code.
inline int RunDoor(FuzzPc& pc) {
  pc.machine.dos.commandLine = {"door.cfg"};
  try {
    ScrivletMain();
  } catch (const pc::ProgramEnd& end) {
    return end.exitCode;
  }
  throw std::logic_error("the program returned instead of ending");
}

// Three CR LF lines a post, and no control byte in any line.
inline void CheckPostFile(const std::string& file) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < file.size(); ++at) {
    const auto byte = static_cast<unsigned char>(file[at]);
    if (byte == '\r' && at + 1 < file.size() && file[at + 1] == '\n') {
      ++lines;
      ++at;
    } else if (byte < 0x20) {
      throw std::logic_error("a control byte in the post file");
    }
  }
  if (!file.empty() && file.compare(file.size() - 2, 2, "\r\n") != 0)
    throw std::logic_error("the post file's last line has no line end");
  if (lines % 3 != 0) throw std::logic_error("the post file does not hold whole posts");
}

}  // namespace fuzz_board
