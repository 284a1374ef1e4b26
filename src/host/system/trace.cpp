#include "host/system/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace host {

namespace {

int traceFd = -1;

// 2027-01-02T10:59:32.123Z
std::string Timestamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  const std::size_t length = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03ldZ", now.tv_nsec / 1'000'000);
  return text;
}

// Printable ASCII as it is; a quote, a backslash and everything else escaped.
std::string Escaped(const char* bytes, std::size_t size) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string shown = "\"";
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '"' || byte == '\\') {
      shown += '\\';
      shown += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0x0F];
    }
  }
  return shown + '"';
}

// Unset, empty or 0: off; 1: on; nullopt for anything else.
std::optional<bool> Switch(const char* value) {
  const std::string text = value ? value : "";
  if (text.empty() || text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

}  // namespace

TraceSetting ReadTraceSetting() {
  TraceSetting setting;
  const char* file = std::getenv(kTraceVariable);
  setting.file = file ? file : "";
  const std::optional<bool> withText = Switch(std::getenv(kTraceTextVariable));
  if (withText)
    setting.withText = *withText;
  else
    setting.error = std::string(kTraceTextVariable) + "=\"" + std::getenv(kTraceTextVariable) +
                    "\" is not understood (1 adds the caller's text to the trace, 0 leaves it out)";
  return setting;
}

std::string StartTrace(const TraceSetting& setting) {
  if (setting.file.empty()) return "";
  // Private: with the caller's text it holds what callers typed.
  traceFd = open(setting.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
  if (traceFd < 0)
    return std::string(kTraceVariable) + "=" + setting.file +
           ": cannot open the trace: " + std::strerror(errno);
  tracing = true;
  tracingText = setting.withText;
  Trace("trace begins: Scrivlet " SCRIVLET_VERSION ", the caller's text ",
        tracingText ? "included" : "left out");
  return "";
}

void WriteTraceLine(std::string_view event) {
  std::string line = Timestamp();
  line += ' ';
  line += std::to_string(getpid());
  line += ' ';
  line += event;
  line += '\n';
  // One write, so that lines of several doors in one file stay whole; a full disk loses lines,
  // never the door.
  [[maybe_unused]] const ssize_t written = write(traceFd, line.data(), line.size());
}

void WriteTraceText(std::string_view who, std::string_view what, const char* bytes,
                    std::size_t size) {
  std::string line(who);
  line += what;
  line += ": ";
  line += Escaped(bytes, size);
  WriteTraceLine(line);
}

}  // namespace host
