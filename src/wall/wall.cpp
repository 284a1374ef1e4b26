/*
 * Ties the wall to a run of the door: reads the settings, syncs, and passes each saved post on.
 * OpenWall stores the settings in activeConfig before it sets the hook, since HandOverSavedPost
 * takes them from there; SyncForEvent works from its own reading and sets no hook. Problems of a
 * sync or a post go through TellProblem, while errors in wall.cfg are written out and end the work
 * before any sync.
 */
#include "wall/wall.h"

#include <ctime>

#include "app/board_hooks.h"
#include "door/session.h"
#include "door/session_end.h"
#include "pc/machine.h"
#include "wall/wall_out.h"
#include "wall/wall_sync.h"

namespace wall {

namespace {

constexpr int kWallConfigExitCode = 1;

WallConfig activeConfig;

std::string SourceName(const WallConfig& config, const std::string& boardName) {
  return config.source.value_or(boardName);
}

void TellProblem(const std::string& problem) {
  pc::WriteSysopLine("Wall: " + problem);
  // The first problem is the one kept for the session's end; later ones only reach the sysop's
  // line.
  if (sessionEnd.wallProblem.empty()) sessionEnd.wallProblem = problem;
}

void TellSync(const SyncResult& result) {
  for (const std::string& problem : result.problems)
    TellProblem(problem);
  if (result.added > 0) TellBoardChanged();
}

void HandOverSavedPost(const Post& post) {
  const std::string problem = HandOverPost(activeConfig, SourceName(activeConfig, session.bbsName),
                                           post, static_cast<int64_t>(std::time(nullptr)));
  if (!problem.empty()) TellProblem("a post is queued, not handed over: " + problem);
}

// The errors of wall.cfg, on the sysop's side; true when there were any.
bool RefusesConfig(const WallConfigReading& reading) {
  for (const std::string& error : reading.errors)
    pc::WriteSysopLine(error);
  return !reading.errors.empty();
}

std::string WayOut(const WallConfig& config) {
  // With both outbound and jam set this names the packets, while WayIn asks for jam first and
  // names the base. The uplink is there to be read because Finish reports an outbound without one,
  // and DescribeWall returns before this call when there are errors.
  if (!config.outbound.empty())
    return "posts go as packets to " + FormatFtnAddress(*config.uplink) + " into " +
           config.outbound;
  return "posts go into the JAM base " + config.jam;
}

std::string WayIn(const WallConfig& config) {
  if (!config.jam.empty()) return "messages are read from the JAM base " + config.jam;
  if (!config.inbound.empty()) return "messages are read from packets in " + config.inbound;
  return "no messages are read (neither jam nor inbound is set)";
}

}  // namespace

void OpenWall() {
  // Cleared first, so that no hook is left set when wall.cfg is refused or joins no wall.
  SetPostSavedHook(nullptr);
  const WallConfigReading reading = ReadWallConfig();
  // Comes before both early ends below, as a board that joins no wall may still choose how its
  // posts are signed.
  SetPostSignature(reading.config.name);
  if (RefusesConfig(reading)) {
    sessionEnd.reason = "wall.cfg is wrong";
    pc::Halt(kWallConfigExitCode);
  }
  if (!reading.config.joinsWall) return;
  activeConfig = reading.config;
  SetPostSavedHook(&HandOverSavedPost);
  TellSync(SyncWall(activeConfig));
}

int SyncForEvent() {
  const WallConfigReading reading = ReadWallConfig();
  if (RefusesConfig(reading)) return kWallConfigExitCode;
  if (!reading.config.joinsWall) {
    pc::WriteSysopLine("Wall: no wall.cfg joins a wall here; nothing to sync");
    // A board alone gives the same code as a wrong wall.cfg, so the event can tell that no sync
    // ran.
    return kWallConfigExitCode;
  }
  LoadSettings();
  const SyncResult result = SyncWall(reading.config);
  TellSync(result);
  pc::WriteSysopLine("Wall: " + std::to_string(result.added) + " new post" +
                     (result.added == 1 ? "" : "s"));
  return 0;
}

std::vector<std::string> DescribeWall(const WallConfigReading& reading) {
  if (!reading.found) return {"Wall: none (no wall.cfg): the board is alone"};
  std::vector<std::string> lines;
  for (const std::string& error : reading.errors)
    lines.push_back("Error: " + error);
  const WallConfig& config = reading.config;
  const std::string signer =
      config.name == PostSignature::kAlias ? "the caller's alias" : "the caller's real name";
  if (!config.joinsWall || !reading.errors.empty()) {
    lines.push_back("Wall: none; posts are signed with " + signer);
    return lines;
  }
  lines.push_back("Wall: area " + config.area + " as " + FormatFtnAddress(config.address) +
                  ", posts signed with " + signer);
  lines.push_back("  " + WayOut(config));
  lines.push_back("  " + WayIn(config));
  return lines;
}

}  // namespace wall
