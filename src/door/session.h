#pragma once
// The door layer's one record of the caller, the connection, the configuration and the switches
// its parts pass between them. The member initialisers are the start values.
#include <array>
#include <cstdint>
#include <string>

inline constexpr std::size_t kMaxText = 255;  // texts are at most this many bytes
inline constexpr std::size_t kScreenCopyBytes = 4000;
inline constexpr std::size_t kChatRowsBytes = 640;

using ScreenCopy = std::array<uint8_t, kScreenCopyBytes>;

struct DoorSession {
  // Caller and connection, from the drop file or a local logon.
  std::string userName;
  std::string firstName;
  std::string userAlias;
  std::string userLocation;
  std::string userPhone;
  int16_t securityLevel = 0;
  int16_t minutesLeft = 60;
  bool ansiEnabled = true;
  int32_t baudRate = 0;  // 0: a local session
  int16_t comPort = 0;   // 1-4; anything else opens no port
  int16_t nodeNumber = 1;
  bool errorCorrecting = false;
  // DOOR32.SYS: the descriptor the board may have handed the caller on (-1: none), and whether
  // the board called it a serial line rather than a socket.
  int32_t lineHandle = -1;
  bool lineHandoverSerial = false;

  // Door configuration and command line.
  std::string dropFilePath;
  std::string sysopName;
  std::string bbsName;
  int32_t lockedBaud = 0;
  int16_t irqOverride = 0;

  // Application, time and host.
  std::string programName;
  uint16_t startHour = 0, startMinute = 0, startSecond = 0;
  uint16_t multitasker = 0;
  uint16_t videoSegment = 0xB800;

  // Switches and working state of the door layer's parts.
  bool ctsFlowControl = true;
  bool xonXoffFlowControl = true;
  bool statusHelpShown = false;
  int16_t savedCursorShape = -1;
  bool chatActive = false;
  bool callerSentCr = false;  // the caller's last byte was a CR: an LF after it is no key
  ScreenCopy shellScreen{};
  ScreenCopy chatScreen{};
  std::array<uint8_t, kChatRowsBytes> chatRows{};
};

extern DoorSession session;
