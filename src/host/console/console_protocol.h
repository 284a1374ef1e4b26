#pragma once
// The messages between a running door and its sysop consoles on the door's Unix socket. Each
// message is a type byte, a payload length (two bytes, high byte first) and the payload.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/text_screen.h"

namespace console {

inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr std::size_t kHeaderBytes = 3;
inline constexpr std::size_t kMaxPayload = 8192;

enum class Message : uint8_t {
  // Console to door.
  kHello = 'H',       // version, purpose
  kKeys = 'K',        // BIOS key bytes: a code, or 0 then a scan code
  kSize = 'Z',        // the console's columns and rows
  kShellInput = 'I',  // bytes typed into the console's shell
  // Door to console.
  kWelcome = 'W',      // version, then the door's facts
  kRefused = 'R',      // why, as text
  kScreen = 'S',       // the whole text screen
  kEnd = 'E',          // why the door ended, as text
  kShellBegins = 'P',  // the console's shell runs: its terminal is the shell's now
  kShellOutput = 'O',  // bytes the shell wrote
  kShellEnds = 'Q',    // the shell has ended: the screen follows
  kNotice = 'N',       // a line for the sysop, shown until the screen next changes
};

enum class Purpose : uint8_t { kAttach = 1, kList = 2 };

std::string Encode(Message type, const std::string& payload);

struct Frame {
  Message type;
  std::string payload;
};

// Collects bytes as they come and hands out whole messages; a length over kMaxPayload or an
// unknown type makes the stream broken for good.
class FrameReader {
 public:
  void Feed(const char* bytes, std::size_t count) { pending_.append(bytes, count); }
  std::optional<Frame> Next();
  bool broken() const { return broken_; }

 private:
  std::string pending_;
  bool broken_ = false;
};

// What a door tells about itself in its welcome.
struct DoorFacts {
  int node = 0;
  int pid = 0;
  int minutesOn = 0;
  int minutesLeft = 0;
  int consoles = 0;
  std::string callerName;
};

std::string EncodeHello(Purpose purpose);
std::string EncodeSize(int columns, int rows);
struct ConsoleSize {
  int columns = 80;
  int rows = 24;
};
std::optional<ConsoleSize> DecodeSize(const std::string& payload);
std::string EncodeWelcome(const DoorFacts& facts);
std::optional<DoorFacts> DecodeWelcome(const std::string& payload);

// The screen's memory with its cursor, cursor visibility and bell count.
std::string EncodeScreen(const pc::TextScreen& screen, bool cursorHidden);
struct ScreenUpdate {
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorHidden = false;
  uint32_t bells = 0;
  std::string memory;  // pc::TextScreen::kBytes
};
std::optional<ScreenUpdate> DecodeScreen(const std::string& payload);

}  // namespace console
