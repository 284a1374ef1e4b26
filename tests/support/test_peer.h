#pragma once
// A caller on the far side of a modelled UART: sends bytes to the door, collects what the door
// sent, and raises or drops carrier and CTS.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/serial_line.h"

class TestPeer : public pc::SerialLine {
 public:
  void Send(const std::string& bytes) {
    for (unsigned char byte : bytes)
      toDoor.push_back(byte);
  }
  // Everything the door has sent so far, and forget it.
  std::string TakeReceived() {
    std::string taken;
    taken.swap(received);
    return taken;
  }

  void Open() override { ++opens; }
  bool Receive(uint8_t& byte) override {
    if (toDoor.empty()) return false;
    byte = toDoor.front();
    toDoor.pop_front();
    return true;
  }
  void Transmit(uint8_t byte) override { received.push_back(static_cast<char>(byte)); }
  bool TransmitterReady() override { return transmitterReady; }
  std::optional<int64_t> TransmitterReadyByMs() override {
    return transmitterReady ? std::nullopt : transmitterReadyByMs;
  }
  bool Carrier() override { return carrier; }
  bool ClearToSend() override { return clearToSend; }
  void SetModemControl(bool newDtr, bool newRts) override {
    dtr = newDtr;
    rts = newRts;
  }
  void SetRate(uint32_t bitsPerSecond) override { rate = bitsPerSecond; }
  void TakeHandover(const pc::LineHandover& handover) override { handovers.push_back(handover); }
  void LearnCaller() override { learnedWhileOpen.push_back(opens > 0); }

  std::deque<uint8_t> toDoor;
  std::string received;
  bool carrier = true;
  bool clearToSend = true;
  bool transmitterReady = true;
  // A line that wakes the host's wait when it has room, and promises room by then.
  std::optional<int64_t> transmitterReadyByMs;
  bool dtr = false;
  bool rts = false;
  uint32_t rate = 0;
  int opens = 0;
  std::vector<pc::LineHandover> handovers;
  std::vector<bool> learnedWhileOpen;  // each time the door offered to learn the caller
};
