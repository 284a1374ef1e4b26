#pragma once
// Hands a saved post over to the echo: into the JAM base, or as a packet into the tosser's
// inbound. The post is queued first, and every post of the queue goes in its order; those that
// did not go stay queued for the next save.
#include <cstdint>
#include <string>

#include "app/post_file.h"
#include "wall/echo_message.h"
#include "wall/wall_config.h"

namespace wall {

// Empty when every queued post went; else why the first that did not.
std::string HandOverPost(const WallConfig& config, const std::string& source, const Post& post,
                         int64_t now);

// The message of a queued post; its MSGID is the board's address and the post's serial.
EchoMessage PostMessage(const WallConfig& config, const std::string& source, const Post& post,
                        uint32_t serial, int64_t localTime);

// Seconds since 1970 in local time, and the local offset as TZUTC writes it ("0100", "-0500").
int64_t LocalTime(int64_t now);
std::string TzUtc(int64_t now);

}  // namespace wall
