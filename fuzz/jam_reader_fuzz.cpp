// Any JAM base (its header, text and index files from the input): the reader never reads past a
// file, never crashes or hangs, and every message it gives keeps within its bounds.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "wall/jam_reader.h"
#include "wall/oneliner.h"

namespace {

// The base's files, in a directory of the run's own that goes with it.
struct ScratchDirectory {
  ScratchDirectory()
      : path(std::filesystem::temp_directory_path() / ("jam_fuzz_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Scratch() {
  static const ScratchDirectory directory;
  return directory.path;
}

void Write(const std::string& ext, const std::string& bytes) {
  std::ofstream(Scratch() / ("base" + ext), std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint32_t from = input.ConsumeIntegral<uint32_t>();
  Write(".jdx", input.ConsumeRandomLengthString(1024));
  Write(".jdt", input.ConsumeRandomLengthString(4096));
  Write(".jhr", input.ConsumeRemainingBytesAsString());
  wall::JamReader reader((Scratch() / "base").string());
  if (!reader.openProblem().empty()) return 0;
  reader.ReadBackward(reader.endMsgNum(), from, [](const wall::JamMessage& message) {
    if (message.message.body.size() > 16 * 1024) __builtin_trap();
    if (const auto oneliner = wall::ReadOnelinerBody(message.message.body))
      wall::OnelinerPost(*oneliner);
    return true;
  });
  reader.Read(from);
  return 0;
}
