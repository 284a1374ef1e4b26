#pragma once
// "wall.cfg" beside svcfg.cfg: the wall between boards, as `key = value` lines. Without the file
// the board is alone. A file that names only `name` chooses the signing name and joins no wall.
#include <optional>
#include <string>
#include <vector>

#include "app/board_hooks.h"
#include "wall/ftn_address.h"

namespace wall {

inline constexpr const char* kWallConfigName = "wall.cfg";

struct WallConfig {
  bool joinsWall = false;  // any key but `name` given
  std::string area = "FSX_DAT";
  FtnAddress address;
  std::optional<std::string> source;  // else the board's name from the door configuration
  std::string jam;                    // a base path without extension, or empty
  std::string outbound;
  std::optional<FtnAddress> uplink;
  std::string password;
  std::string inbound;
  PostSignature name = PostSignature::kRealName;
};

struct WallConfigReading {
  bool found = false;
  WallConfig config;
  std::vector<std::string> errors;  // each a whole sentence for the sysop
};

// Reads text as wall.cfg's content.
WallConfigReading ParseWallConfig(const std::string& text);
// Reads wall.cfg in the working directory (its name in any case).
WallConfigReading ReadWallConfig();

}  // namespace wall
