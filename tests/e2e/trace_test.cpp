// The sysop's trace: what the host saw of a telnet caller who hung up, with the caller's text
// only when asked for, and a trace that cannot be written as the sysop's error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "e2e/board_steps.h"
#include "e2e/door_process.h"

namespace e2e {
namespace {

using namespace std::string_literals;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// 2027-01-02T10:59:32.121Z, the pid, an event.
bool IsStamped(const std::string& line, int pid) {
  const std::string shape = "0000-00-00T00:00:00.000Z ";
  if (line.size() <= shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
      return false;
  const std::string process = std::to_string(pid) + " ";
  return line.compare(shape.size(), process.size(), process) == 0 &&
         line.size() > shape.size() + process.size();
}

// Each event in order, each on a line of its own after the time and the door's process id.
void ExpectEventsInOrder(const std::string& trace, int pid,
                         const std::vector<std::string>& events) {
  const std::vector<std::string> lines = LinesOf(trace);
  for (const std::string& line : lines)
    EXPECT_TRUE(IsStamped(line, pid)) << line;
  auto from = lines.begin();
  for (const std::string& event : events) {
    from = std::find_if(from, lines.end(), [&event](const std::string& line) {
      return line.find(event) != std::string::npos;
    });
    ASSERT_NE(from, lines.end()) << "no \"" << event << "\" in order in\n" << trace;
  }
}

struct TraceCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool callerTextTraced;
};

void PrintTo(const TraceCase& traceCase, std::ostream* out) {
  *out << traceCase.name;
}

class TracedCaller : public RemoteCaller, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TracedCaller, WhoHangsUpLeavesTheEventsOfTheCall) {
  options.environment = GetParam().environment;
  options.environment["SCRIVLET_TRACE"] = (dir.path() / "trace.log").string();
  int caller = -1;
  std::optional<Transcript> seen;
  auto door = StartWithTelnetCaller(caller, seen);
  ASSERT_TRUE(door);
  ASSERT_TRUE(seen->WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen->text();
  // Gone with the door's output unread, the caller's end may reset the connection: either way the
  // trace tells how the line went.
  door->WhileStopped([caller] {
    Send(caller, "yHalf a li");
    close(caller);
  });
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  const std::string traced = dir.Read("trace.log");
  ExpectEventsInOrder(
      traced, door->pid(),
      {"trace begins", "COM1 waits for a caller on 127.0.0.1 port ",
       "COM1 caller from 127.0.0.1 port ", "telnet sent WILL ECHO", "telnet received DO ECHO",
       "telnet received WILL NAWS", "telnet received SB NAWS", "COM1 caller gone: ", "COM1 closed",
       "door ends: exit code 0"});
  // The refusal of the window size answers the offer.
  ExpectEventsInOrder(traced, door->pid(), {"telnet received WILL NAWS", "telnet sent DONT NAWS"});
  const bool callerText = GetParam().callerTextTraced;
  EXPECT_EQ(traced.find("COM1 from caller: ") != std::string::npos, callerText) << traced;
  EXPECT_EQ(traced.find("yHalf a li") != std::string::npos, callerText) << traced;
  EXPECT_EQ(traced.find("COM1 to caller: \"") != std::string::npos, callerText) << traced;
  EXPECT_EQ(traced.find("\\x1B[") != std::string::npos, callerText) << traced;
  // Escaped: nothing in the trace can move a terminal that shows it.
  EXPECT_EQ(traced.find('\x1B'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Trace, TracedCaller,
    ::testing::Values(TraceCase{"WithoutTheCallersText", {}, false},
                      TraceCase{"WithTheTextSwitchedOff", {{"SCRIVLET_TRACE_TEXT", "0"}}, false},
                      TraceCase{"WithTheCallersText", {{"SCRIVLET_TRACE_TEXT", "1"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TraceErrorCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string message;
};

void PrintTo(const TraceErrorCase& errorCase, std::ostream* out) {
  *out << errorCase.name;
}

class TraceError : public RemoteCaller, public ::testing::WithParamInterface<TraceErrorCase> {};

TEST_P(TraceError, EndsTheDoorWithOneAndTellsWhy) {
  options.environment = GetParam().environment;
  auto door = Start();
  EXPECT_EQ(door->Wait(kStepMs), 1);
  const std::string told = Errors();
  EXPECT_NE(told.find(GetParam().message), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Trace, TraceError,
    ::testing::Values(
        TraceErrorCase{"AFileThatCannotBeOpened",
                       {{"SCRIVLET_TRACE", "/nonexistent/trace.log"}},
                       "SCRIVLET_TRACE=/nonexistent/trace.log: cannot open the trace: No such file "
                       "or directory"},
        TraceErrorCase{"ATextSwitchNotUnderstood",
                       {{"SCRIVLET_TRACE", "/dev/null"}, {"SCRIVLET_TRACE_TEXT", "yes"}},
                       "SCRIVLET_TRACE_TEXT=\"yes\" is not understood"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
