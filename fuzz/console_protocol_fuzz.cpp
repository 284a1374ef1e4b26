// Any bytes from a console, cut anyhow and served between the cuts as the host's wait serves
// them: the door's console server never crashes, and everything it sends the console is whole
// messages of the door's own kinds.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/console/console_server.h"
#include "host/console/console_socket.h"

namespace {

// Made once a process for the server's socket; removed at its exit.
std::filesystem::path& RunDirectory() {
  static std::filesystem::path directory;
  return directory;
}

void RemoveRunDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(RunDirectory(), ignored);
}

void UseRunDirectory() {
  if (!RunDirectory().empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "scrivlet-fuzz-run-XXXXXX").string();
  RunDirectory() = mkdtemp(pattern.data());
  setenv("SCRIVLET_RUN_DIR", (RunDirectory() / "run").c_str(), 1);
  std::atexit(RemoveRunDirectory);
}

bool FromTheDoor(console::Message type) {
  using console::Message;
  for (Message kind :
       {Message::kWelcome, Message::kRefused, Message::kScreen, Message::kEnd,
        Message::kShellBegins, Message::kShellOutput, Message::kShellEnds, Message::kNotice})
    if (type == kind) return true;
  return false;
}

// Reads what the door sent so far and checks it.
void TakeAnswers(int fd, console::FrameReader& answers) {
  char buffer[8192];
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
    answers.Feed(buffer, static_cast<std::size_t>(got));
  while (const std::optional<console::Frame> frame = answers.Next())
    if (!FromTheDoor(frame->type)) throw std::logic_error("the door sent a console's message");
  if (answers.broken()) throw std::logic_error("the door sent what no console understands");
}

void ServeOnce(console::ConsoleServer& server, const pc::TextScreen& screen) {
  host::WaitSet set;
  server.AddWaits(set);
  host::WaitOnce(set, 0);
  server.Serve(
      screen, false, true, [](uint8_t) {}, [] { return console::DoorFacts{1, 0, 3, 57, 0, "A"}; },
      &set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseRunDirectory();
  FuzzedDataProvider input(data, size);
  const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 600);
  const std::string stream = input.ConsumeRemainingBytesAsString();

  console::ConsoleServer server;
  if (!server.Start(1).empty() || !server.listening()) throw std::logic_error("no socket");
  const int console = console::ConnectToSocket(server.path());
  if (console < 0) throw std::logic_error("cannot connect");
  pc::TextScreen screen;
  console::FrameReader answers;
  for (std::size_t from = 0; from < stream.size(); from += piece) {
    const std::string cut = stream.substr(from, piece);
    if (send(console, cut.data(), cut.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) break;
    screen.Write(static_cast<uint8_t>(cut[0]));
    ServeOnce(server, screen);
    TakeAnswers(console, answers);
  }
  ServeOnce(server, screen);
  server.Finish(screen, false, "The door has ended.");
  TakeAnswers(console, answers);
  close(console);
  return 0;
}
