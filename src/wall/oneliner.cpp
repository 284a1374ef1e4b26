/*
 * Turns a post into the body of an echo message and back. Reading splits the body at each CR,
 * matches the line against three prefixes, strips colour codes and control bytes from its value
 * and cuts it to size, and so fills one Oneliner line by line. A reading without an author or a
 * line gives nothing, and OnelinerPost relies on that when it takes the first line unasked.
 */
#include "wall/oneliner.h"

#include <algorithm>
#include <cctype>

namespace wall {

namespace {

constexpr std::size_t kNameRoom = 79;
constexpr std::size_t kLineRoom = 79;
constexpr std::size_t kLinesKept = 2;
constexpr char kControlLineMark = 0x04;

bool IsHexDigit(char ch) {
  return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
}

// "|" and two digits, or "|" and one or two hex digits: colour codes of the boards' editors.
std::string WithoutPipeCodes(std::string_view line) {
  std::string text;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] != '|' || at + 1 >= line.size() || !IsHexDigit(line[at + 1])) {
      text += line[at];
      continue;
    }
    // The loop's own step passes the last digit: for "|1F" at index 0, at becomes 2 here and 3 in
    // the loop, while "|7 " moves on by one here and leaves the blank.
    at += (at + 2 < line.size() && IsHexDigit(line[at + 2])) ? 2 : 1;
  }
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The value after "prefix:" in any case, without one blank after the colon; none otherwise.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view prefix) {
  // The length is tested first, so that the colon's place is inside the line; "Author:" alone
  // passes and gives an empty value.
  if (line.size() <= prefix.size() || line[prefix.size()] != ':' ||
      !EqualsIgnoringCase(line.substr(0, prefix.size()), prefix))
    return std::nullopt;
  std::string_view value = line.substr(prefix.size() + 1);
  if (value.starts_with(' ')) value.remove_prefix(1);
  return value;
}

std::string Cut(std::string text, std::size_t room) {
  if (text.size() > room) text.resize(room);
  return text;
}

// Control bytes go as a typed line drops them: none reaches a caller's screen.
std::string Cleaned(std::string_view value, std::size_t room) {
  // Four bytes of input for each one kept bound the work on a long line, and still fill the room
  // when a three-byte colour code stands before every character.
  std::string text = WithoutPipeCodes(value.substr(0, 4 * room));
  std::erase_if(text, [](unsigned char ch) { return ch < 0x20 || ch == 0x7F; });
  return Cut(text, room);
}

void TakeLine(std::string_view raw, Oneliner& oneliner, bool& hasAuthor) {
  if (raw.starts_with('\n')) raw.remove_prefix(1);  // CR LF line ends
  if (raw.starts_with(kControlLineMark)) return;
  if (const auto author = ValueOf(raw, "Author")) {
    // The first Author line counts even when its value cleans to nothing, while an empty Source
    // leaves the place to a later one.
    if (!hasAuthor) oneliner.author = Cleaned(*author, kNameRoom);
    hasAuthor = true;
  } else if (const auto source = ValueOf(raw, "Source")) {
    if (oneliner.source.empty()) oneliner.source = Cleaned(*source, kNameRoom);
  } else if (const auto text = ValueOf(raw, "Oneliner")) {
    if (oneliner.lines.size() < kLinesKept) oneliner.lines.push_back(Cleaned(*text, kLineRoom));
  }
}

}  // namespace

std::string OnelinerBody(const Post& post, const std::string& source) {
  std::string body =
      "Author: " + post.name + "\rSource: " + source + "\rOneliner: " + post.firstLine + "\r";
  if (!post.secondLine.empty()) body += "Oneliner: " + post.secondLine + "\r";
  return body;
}

std::optional<Oneliner> ReadOnelinerBody(std::string_view body) {
  Oneliner oneliner;
  bool hasAuthor = false;
  while (!body.empty()) {
    const std::size_t end = std::min(body.find('\r'), body.size());
    TakeLine(body.substr(0, end), oneliner, hasAuthor);
    // Passes the CR as well; a last line without one ends at the body's end, which remove_prefix
    // must not go beyond.
    body.remove_prefix(std::min(end + 1, body.size()));
  }
  if (oneliner.author.empty() || oneliner.lines.empty()) return std::nullopt;
  return oneliner;
}

bool IsOnelinerMessage(std::string_view to, std::string_view subject) {
  return EqualsIgnoringCase(to, kOnelinerTo) && EqualsIgnoringCase(subject, kOnelinerSubject);
}

Post OnelinerPost(const Oneliner& oneliner) {
  Post post;
  // Two names of 79 bytes with the blank and brackets make 161, so the joined name is cut again
  // and may lose its closing bracket.
  post.name = Cut(
      oneliner.source.empty() ? oneliner.author : oneliner.author + " (" + oneliner.source + ")",
      kNameRoom);
  post.firstLine = oneliner.lines[0];
  if (oneliner.lines.size() > 1) post.secondLine = oneliner.lines[1];
  return post;
}

}  // namespace wall
