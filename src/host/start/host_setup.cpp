/*
 * Turns the command-line words, the process environment and the state of standard input and output
 * into one HostSetup before the door starts. ReadHostSetup checks the settings in a fixed order
 * and stops at the first bad one, so a caller must look at error before it uses the other fields.
 * WireComIrq and DoorEnvironment stand apart from it: one applies the interrupt word to a machine,
 * the other builds the variables the door sees.
 */
#include "host/start/host_setup.h"

#include <unistd.h>

#include <cstdlib>

#include "door/text_file.h"
#include "host/start/page_upkeep.h"
#include "host/sysop/terminal_type.h"

extern char** environ;

namespace host {

namespace {

constexpr int kConfigurationError = 1;

bool IsLocalLogon(const std::vector<std::string>& words) {
  return words.size() >= 2 && (words[1] == "/L" || words[1] == "/l");
}

}  // namespace

HostSetup ReadHostSetup(const std::vector<std::string>& words) {
  HostSetup setup;
  // Each setting in turn; the first that is not understood is the sysop's to mend.
  const auto refused = [&setup](const std::string& error) {
    // Returns a copy of the setup as filled so far, so a refused result can hold a trace or some
    // lines but lacks whatever comes later.
    setup.error = error;
    setup.exitCode = kConfigurationError;
    return setup;
  };
  const CharsetSettingResult charset = ParseCharsetSetting(std::getenv(kCharsetVariable));
  if (!charset.setting) return refused(charset.error);
  setup.trace = ReadTraceSetting();
  if (!setup.trace.error.empty()) return refused(setup.trace.error);
  const TerminalSettingResult terminal = ParseTerminalSetting(std::getenv(kTerminalVariable));
  if (!terminal.understood) return refused(terminal.error);
  const PageSetting page = ReadPageSetting();
  if (!page.error.empty()) return refused(page.error);
  setup.boardPage = page.path;
  for (int number = 1; number <= 4; ++number) {
    const std::string variable = LineVariable(number);
    LineFormResult result = ParseLineForm(variable, std::getenv(variable.c_str()));
    if (!result.form) return refused(result.error);
    setup.lines[number - 1] = *result.form;
    // Charset and terminal go in after the form, because assigning the form replaces the whole
    // element.
    setup.lines[number - 1].charset = *charset.setting;
    setup.lines[number - 1].terminal = terminal.profile;
  }
  setup.localLogon = IsLocalLogon(words);
  // Read as the door reads it, so that both agree on the line.
  if (words.size() >= 2) setup.comIrq = TextToNumber(words[1]);
  if (!setup.localLogon) return setup;
  if (!(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)))
    return refused("A local logon (/L) needs a terminal on standard input and output.");
  if (const std::string problem = TerminalDrawingProblem(); !problem.empty())
    return refused("/L needs a terminal to draw on: " + problem);
  return setup;
}

void WireComIrq(pc::Machine& machine, int32_t irq) {
  // Checked while still 32 bits wide, so the cast below cannot change the value.
  if (irq < 1 || irq > 15) return;
  for (int number = 1; number <= 4; ++number)
    machine.WireComIrq(number, static_cast<int>(irq));
}

std::map<std::string, std::string> DoorEnvironment() {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    // Splits at the first equals sign: "A=b=c" gives A the value "b=c".
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // A COMSPEC that is set but empty counts as unset, and so does an empty SHELL.
  if (environment.count("COMSPEC") == 0 || environment["COMSPEC"].empty())
    environment["COMSPEC"] = environment.count("SHELL") && !environment["SHELL"].empty()
                                 ? environment["SHELL"]
                                 : "/bin/sh";
  return environment;
}

}  // namespace host
