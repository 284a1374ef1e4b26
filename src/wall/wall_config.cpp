/*
 * Turns the text of wall.cfg into settings and a list of errors, side by side in one reading.
 * Reader::Line splits each line and hands key and value to Set; after the last line Finish checks
 * what the keys need of one another, which must wait until then because they may come in any
 * order. An error does not stop the reading, so one pass can report several, and callers look at
 * the errors before they use the settings.
 */
#include "wall/wall_config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "door/settings_text.h"
#include "pc/dos_files.h"

namespace wall {

namespace {

constexpr std::size_t kPasswordRoom = 8;

// A value that names a file or a tag must stay printable: it goes into paths and messages.
bool Printable(const std::string& value) {
  // The unsigned char keeps bytes from 0x80 up from counting as negative, so they pass as
  // printable.
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char ch) { return ch >= 0x20 && ch != 0x7F; });
}

// Fills a reading that belongs to the caller and must outlive the Reader, which holds only a
// reference to it.
class Reader {
 public:
  explicit Reader(WallConfigReading& reading) : reading_(reading) {}

  void Line(int number, const std::string& raw) {
    // A # starts a comment anywhere in the line, so no value can hold one, the password included.
    // Without a #, find gives npos and the whole line is kept.
    const std::string line = Trimmed(raw.substr(0, raw.find('#')));
    if (line.empty()) return;
    // The first equals sign splits the line, so a value may hold more of them: "jam = a=b" gives
    // the key jam and the value a=b.
    const auto equals = line.find('=');
    if (equals == std::string::npos)
      return Error(number, "\"" + line + "\" is not a \"key = value\" line");
    const std::string key = LowerCase(Trimmed(line.substr(0, equals)));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (!Printable(value)) return Error(number, key + " holds control bytes");
    Set(number, key, value);
  }

  // To be called once, after the last line. A file that sets nothing but name joins no wall and
  // needs none of these keys.
  void Finish() {
    WallConfig& config = reading_.config;
    if (!config.joinsWall) return;
    if (!addressGiven_) reading_.errors.push_back("wall.cfg: address is required");
    if (config.jam.empty() && config.outbound.empty())
      reading_.errors.push_back("wall.cfg: jam or outbound is required to hand posts over");
    if (!config.outbound.empty() && !config.uplink)
      reading_.errors.push_back("wall.cfg: outbound needs uplink, the address packets go to");
  }

 private:
  void Set(int number, const std::string& key, const std::string& value) {
    WallConfig& config = reading_.config;
    // Set before the value is looked at, so that a key with no value or an unknown one still
    // counts as a wish to join, and Finish then asks for the rest too.
    if (key != "name") config.joinsWall = true;
    if (value.empty() && key != "password") return Error(number, key + " has no value");
    if (key == "area")
      SetArea(number, value);
    else if (key == "address")
      SetAddress(number, value, config.address, addressGiven_);
    else if (key == "uplink")
      SetUplink(number, value);
    else if (key == "source")
      config.source = value;
    else if (key == "jam")
      config.jam = value;
    else if (key == "outbound")
      config.outbound = value;
    else if (key == "inbound")
      config.inbound = value;
    else if (key == "password")
      SetPassword(number, value);
    else if (key == "name")
      SetName(number, value);
    else
      Error(number, "unknown key \"" + key + "\"");
  }

  void SetArea(int number, const std::string& value) {
    if (value.find(' ') != std::string::npos) return Error(number, "area holds a blank");
    reading_.config.area = value;
  }

  // A value that does not parse leaves into and given as they were; a later good line replaces an
  // earlier one.
  void SetAddress(int number, const std::string& value, FtnAddress& into, bool& given) {
    const std::optional<FtnAddress> address = ParseFtnAddress(value);
    if (!address) return Error(number, "\"" + value + "\" is not an address zone:net/node[.point]");
    into = *address;
    given = true;
  }

  // Parses into a local address, so that uplink stays unset after a bad value and Finish can tell
  // that it is lacking.
  void SetUplink(int number, const std::string& value) {
    FtnAddress address;
    bool given = false;
    SetAddress(number, value, address, given);
    if (given) reading_.config.uplink = address;
  }

  void SetPassword(int number, const std::string& value) {
    if (value.size() > kPasswordRoom) return Error(number, "password is longer than 8 characters");
    reading_.config.password = value;
  }

  void SetName(int number, const std::string& value) {
    const std::string lowered = LowerCase(value);
    if (lowered == "real")
      reading_.config.name = PostSignature::kRealName;
    else if (lowered == "alias")
      reading_.config.name = PostSignature::kAlias;
    else
      Error(number, "name is \"" + value + "\", not real or alias");
  }

  void Error(int number, const std::string& what) {
    reading_.errors.push_back("wall.cfg line " + std::to_string(number) + ": " + what);
  }

  WallConfigReading& reading_;
  // Tells an address read from the file from the one config.address holds by default.
  bool addressGiven_ = false;
};

}  // namespace

WallConfigReading ParseWallConfig(const std::string& text) {
  WallConfigReading reading;
  reading.found = true;
  Reader reader(reading);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number)
    reader.Line(number, line);
  reader.Finish();
  return reading;
}

WallConfigReading ReadWallConfig() {
  const std::string path = pc::ResolveDosPath(kWallConfigName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // Asks for a regular file first, since opening a directory for reading can succeed and fail only
  // at the read.
  if (std::filesystem::is_regular_file(path, error) && file && (text << file.rdbuf()))
    return ParseWallConfig(text.str());
  // A wall.cfg that is there but cannot be read is no board alone: its wall would be missing.
  WallConfigReading reading;
  reading.found = true;
  reading.errors.push_back("wall.cfg is there but does not open for reading");
  return reading;
}

}  // namespace wall
