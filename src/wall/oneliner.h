#pragma once
// The one-liner as the boards of an echo write it: To IBBS1LINE, Subject "InterBBS Oneliner",
// and a body of "Author:", "Source:" and "Oneliner:" lines ended by CR.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/post_file.h"

namespace wall {

inline constexpr const char* kOnelinerTo = "IBBS1LINE";
inline constexpr const char* kOnelinerSubject = "InterBBS Oneliner";

struct Oneliner {
  std::string author;
  std::string source;
  std::vector<std::string> lines;  // at most the two the board keeps
};

// The body of a post: Author, Source and one Oneliner line a text line (the second only when
// it is not empty), each ended by CR.
std::string OnelinerBody(const Post& post, const std::string& source);

// Reads a body as the writers of the echo write it: prefixes in any case, with or without a
// blank after the colon, lines beginning with 0x04 skipped, pipe colour codes stripped. None
// without an Author or an Oneliner line.
std::optional<Oneliner> ReadOnelinerBody(std::string_view body);

// Whether a message's To and Subject make it a one-liner.
bool IsOnelinerMessage(std::string_view to, std::string_view subject);

// The post the board shows for a one-liner of another board: "<author> (<source>)" cut to the
// name's room, its lines cut to a post line's room.
Post OnelinerPost(const Oneliner& oneliner);

}  // namespace wall
