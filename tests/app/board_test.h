#pragma once
// A door session as DoorInit leaves it, with a caller on COM1, for the post board's tests.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/post_file.h"
#include "app/settings.h"
#include "door/session.h"
#include "serial/com_port.h"
#include "support/door_test.h"

class BoardTest : public DoorTest {
 protected:
  BoardTest() {
    session.userName = "Ann Caller";
    session.startHour = 12;  // the fixture's clock starts at 12:00
    machine.screen.Window(1, 1, 80, 23);
  }

  void ConnectCaller(bool ansi = true) {
    session.ansiEnabled = ansi;
    session.baudRate = 38400;
    session.comPort = 1;
    ComOpen(1);
  }

  // The settings of a board without a settings file.
  void UseDefaultSettings() { LoadSettings(); }

  static std::string PostLines(const std::string& name, const std::string& first,
                               const std::string& second) {
    return name + "\r\n" + first + "\r\n" + second + "\r\n";
  }
  // Posts "Poster 1" ... "Poster count", each with two lines of its own.
  static std::string Posts(int from, int to) {
    std::string file;
    for (int n = from; n <= to; ++n)
      file += PostLines("Poster " + std::to_string(n), "line a" + std::to_string(n),
                        "line b" + std::to_string(n));
    return file;
  }
  // The names in the working directory, in byte order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(workDir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The caller's text without colour sequences, for reading what was shown.
  static std::string WithoutAnsi(const std::string& received) {
    std::string text;
    for (std::size_t i = 0; i < received.size(); ++i) {
      if (received[i] != '\x1B') {
        text += received[i];
        continue;
      }
      while (i < received.size() && !std::isalpha(static_cast<unsigned char>(received[i])))
        ++i;
    }
    return text;
  }
};
