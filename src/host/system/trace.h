#pragma once
// The sysop's trace (SCRIVLET_TRACE=FILE): one timestamped line for each thing the host sees or
// does on the lines, in telnet, with the consoles, the children and the signals, for a sysop to
// send when a caller's session goes wrong. Off, a trace point is one branch on a flag. The bytes
// to and from the caller go in only with SCRIVLET_TRACE_TEXT=1, escaped so that the file shows no
// control sequence.
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

inline constexpr const char* kTraceVariable = "SCRIVLET_TRACE";
inline constexpr const char* kTraceTextVariable = "SCRIVLET_TRACE_TEXT";

// Set once by StartTrace, before the door runs.
inline bool tracing = false;
inline bool tracingText = false;

struct TraceSetting {
  std::string file;  // empty: no trace
  bool withText = false;
  std::string error;  // the sysop's error in the variables, or ""
};

TraceSetting ReadTraceSetting();
// Opens the trace (appended to, one write a line, so that doors on several nodes may share one
// file). The sysop's error, or "".
std::string StartTrace(const TraceSetting& setting);

void WriteTraceLine(std::string_view event);

inline void AppendTracePart(std::string& line, std::string_view part) {
  line += part;
}
inline void AppendTracePart(std::string& line, std::integral auto number) {
  line += std::to_string(number);
}

// Cheap parts (texts, numbers) only: they are evaluated before the flag is looked at.
template <typename... Parts>
void Trace(const Parts&... parts) {
  if (!tracing) [[likely]]
    return;
  std::string line;
  (AppendTracePart(line, parts), ...);
  WriteTraceLine(line);
}

void WriteTraceText(std::string_view who, std::string_view what, const char* bytes,
                    std::size_t size);

// who and what, then the bytes as a quoted, escaped text: the caller's text, traced only when
// the sysop asked for it.
inline void TraceText(std::string_view who, std::string_view what, const char* bytes,
                      std::size_t size) {
  if (tracingText) [[unlikely]]
    WriteTraceText(who, what, bytes, size);
}

}  // namespace host
