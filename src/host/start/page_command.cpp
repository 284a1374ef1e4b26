/*
 * Builds the board's web page from the configuration and settings files and prints it, using a
 * machine that exists just for the reading. Messages are kept while the files are read and go out
 * through PrintProblem before the page, whether or not there is one.
 */
#include "host/start/page_command.h"

#include <optional>

#include "app/settings.h"
#include "host/charset/cp437.h"
#include "host/start/board_page.h"
#include "host/start/offline_host.h"
#include "host/system/print.h"
#include "pc/machine.h"
#include "start/config.h"

namespace host {

namespace {

constexpr int kNoPage = 1;

// The page, or none when reading the files ended the program (its message is the host's).
std::optional<std::string> PageOfTheBoard(const std::string& configName, pc::Host& readingHost) {
  pc::Machine machine(readingHost);
  machine.dos.commandLine = {configName};
  pc::Machine::MakeCurrent(&machine);
  std::optional<std::string> page;
  try {
    ReadConfigFile(configName);
    LoadSettings();
    page = BoardPage(CurrentBoard());
  } catch (const pc::ProgramEnd&) {
  }
  // The machine is a local of this function, so it must stop being the current one before it is
  // destroyed.
  pc::Machine::MakeCurrent(nullptr);
  return page;
}

}  // namespace

bool AsksForBoardPage(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "--html";
}

int RunBoardPage(const std::vector<std::string>& words) {
  if (words.size() != 2) {
    PrintProblem("Usage: scrivlet --html CONFIG");
    return kNoPage;
  }
  MessageKeepingHost readingHost;
  const std::optional<std::string> page = PageOfTheBoard(words[1], readingHost);
  for (const std::string& message : readingHost.messages)
    PrintProblem(Cp437ToUtf8(message));
  // Having no page means that ProgramEnd was thrown during the reading, before page was assigned.
  if (!page) return kNoPage;
  Print(*page);
  return 0;
}

}  // namespace host
