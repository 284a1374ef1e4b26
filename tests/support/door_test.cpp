/*
 * Gives each test a fresh program state, a simulated PC with a peer on each of COM1 to COM4, and a
 * temporary working directory that is removed at the end. Run turns the exception that ends the
 * program into an exit code. The working directory belongs to the whole process, so two such
 * fixtures cannot be alive at once.
 */
#include "support/door_test.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/program_state.h"
#include "pc/file_release.h"
#include "start/startup.h"

DoorTest::DoorTest() {
  ResetProgramState();
  InstallOutputHooks();  // as the door's start-up does
  pc::Machine::MakeCurrent(&machine);
  for (int number = 1; number <= 4; ++number)
    machine.ConnectCom(number, &peers[number - 1]);
  oldDir_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable string.
  workDir = mkdtemp(pattern.data());
  std::filesystem::current_path(workDir);
}

DoorTest::~DoorTest() {
  pc::WaitForBackgroundCloses();  // no replaced file is still being let go after the test
  std::filesystem::current_path(oldDir_);
  // Errors are swallowed because a destructor must not throw. Owner rights are added back first,
  // since a test may have taken them away and the removal would then fail.
  std::error_code ignored;
  std::filesystem::permissions(workDir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(workDir, ignored);
  pc::Machine::MakeCurrent(nullptr);
}

// nullopt means that the body returned by itself, which is different from a program end with code
// 0.
std::optional<int> DoorTest::Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const pc::ProgramEnd& end) {
    return end.exitCode;
  }
  return std::nullopt;
}

void DoorTest::PressKeys(const std::string& keys) {
  for (unsigned char key : keys)
    machine.keyboard.Press(key);
}

void DoorTest::WriteFile(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories((workDir / name).parent_path());
  std::ofstream(workDir / name, std::ios::binary) << content;
}

std::string DoorTest::ReadFile(const std::string& name) const {
  std::ifstream in(workDir / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
