/*
 * Parses the text of a line variable into a LineForm, or into an error that quotes the accepted
 * forms. ParseLineForm handles unset and empty values and strips the telnet suffix, then ParseForm
 * picks the kind by prefix and hands numbers and addresses to the small readers. Nothing is opened
 * or resolved here.
 */
#include "host/line/line_form.h"

#include <charconv>

namespace host {

namespace {

constexpr std::string_view kTelnetSuffix = "+telnet";
constexpr std::string_view kForms =
    "a path, tcp:HOST:PORT, listen:[HOST:]PORT, fd:N or stdio, optionally followed by +telnet";
constexpr const char* kDefaultListenAddress = "127.0.0.1";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The whole text must be a number that fits the type. For a 16-bit port, "23x" fails because
// parsing stops before the end, and "70000" fails as out of range.
template <typename Number>
bool ReadNumber(std::string_view text, Number& number) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

bool ReadPort(std::string_view text, uint16_t& port) {
  return ReadNumber(text, port) && port != 0;
}

// "HOST:PORT" or "[v6]:PORT"; an address with a colon of its own needs the brackets.
bool SplitAddress(std::string_view text, std::string& address, uint16_t& port) {
  std::string_view addressPart;
  std::string_view portPart;
  if (StartsWith(text, "[")) {
    // With "[::1]:23" the bracket closes at index 4, so the address is the three characters from
    // index 1, "::1", and the port starts at index 6.
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") return false;
    addressPart = text.substr(1, close - 1);
    portPart = text.substr(close + 2);
  } else {
    const std::size_t colon = text.find(':');
    // A second colon is refused: in "::1:23" the end of the address would be ambiguous.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
      return false;
    addressPart = text.substr(0, colon);
    portPart = text.substr(colon + 1);
  }
  if (addressPart.empty() || !ReadPort(portPart, port)) return false;
  address = addressPart;
  return true;
}

bool ParseForm(std::string_view text, LineForm& form) {
  if (StartsWith(text, "/")) {
    form.kind = LineKind::kPath;
    form.path = text;
    return true;
  }
  if (text == "stdio") {
    form.kind = LineKind::kStdio;
    return true;
  }
  if (StartsWith(text, "tcp:")) {
    form.kind = LineKind::kTcp;
    return SplitAddress(text.substr(4), form.address, form.port);
  }
  if (StartsWith(text, "listen:")) {
    form.kind = LineKind::kListen;
    const std::string_view rest = text.substr(7);
    form.address = kDefaultListenAddress;
    return ReadPort(rest, form.port) || SplitAddress(rest, form.address, form.port);
  }
  if (StartsWith(text, "fd:")) {
    form.kind = LineKind::kFd;
    // The type is signed, so "-1" parses and has to be refused by the range check.
    return ReadNumber(text.substr(3), form.fd) && form.fd >= 0;
  }
  return false;
}

}  // namespace

std::string LineVariable(int comNumber) {
  return "SCRIVLET_COM" + std::to_string(comNumber);
}

LineFormResult ParseLineForm(const std::string& variable, const char* value) {
  LineForm form;
  if (!value) {
    // fromVariable stays false here, which lets a handover from the board replace this default.
    form.text = "stdio";
    return {form, ""};
  }
  std::string_view text = value;
  form.text = text;
  form.fromVariable = true;
  if (text.empty()) return {std::nullopt, variable + " is empty; give " + std::string(kForms)};
  // Strictly longer, so a bare "+telnet" is not cut to nothing but is refused as an unknown form.
  if (text.size() > kTelnetSuffix.size() &&
      text.substr(text.size() - kTelnetSuffix.size()) == kTelnetSuffix) {
    form.telnet = true;
    text.remove_suffix(kTelnetSuffix.size());
  }
  if (!ParseForm(text, form))
    return {std::nullopt, variable + "=\"" + form.text + "\" is not understood; give " +
                              std::string(kForms) + " (ports 1-65535)"};
  return {form, ""};
}

}  // namespace host
