#pragma once
// The common fixture: a fresh modelled PC with a scripted caller on every COM port, a scripted
// clock and keyboard, fresh program records and a temporary working directory.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "support/scripted_host.h"
#include "support/test_peer.h"
#include "support/text_count.h"

class DoorTest : public ::testing::Test {
 protected:
  DoorTest();
  ~DoorTest() override;

  // Runs door code until it returns (nullopt) or ends the program (its exit code).
  std::optional<int> Run(const std::function<void()>& body);

  void PressKeys(const std::string& keys);
  void PressExtended(uint8_t scanCode) { machine.keyboard.PressExtended(scanCode); }
  // Text of a screen row (1-25) without trailing blanks.
  std::string Row(int row) const { return machine.screen.RowText(row); }
  // Writes a file in the working directory.
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;
  TestPeer& peer() { return peers[0]; }

  ScriptedHost host;
  pc::Machine machine{host};
  std::array<TestPeer, 4> peers;
  std::filesystem::path workDir;

 private:
  std::filesystem::path oldDir_;
};
