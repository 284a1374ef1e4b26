#pragma once
// The telnet side of a line: negotiation, commands and subnegotiations taken out of what the
// caller sends, CR NUL and CR LF read as one CR, and 0xFF doubled on the way out.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/line/subnegotiation_filter.h"

struct telnet_t;
union telnet_event_t;

namespace host {

class TelnetCodec {
 public:
  using Sink = std::function<void(const char*, std::size_t)>;
  // Both receive bytes that must go to the caller as they are: send the door's data and offers,
  // reply the answers to what the caller sent.
  TelnetCodec(Sink send, Sink reply);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
  void Offer();
  // Bytes from the caller; the caller's own data is appended to data.
  void Decode(const char* bytes, std::size_t size, std::string& data);
  void Encode(const char* bytes, std::size_t size);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(const char* bytes, std::size_t size);

  Sink send_;
  Sink reply_;
  telnet_t* telnet_;
  SubnegotiationFilter subnegotiations_;
  std::string outsideSubnegotiations_;
  std::string* decoded_ = nullptr;  // set while decoding: what libtelnet sends then is a reply
  bool offering_ = false;           // what libtelnet sends then is our offer
  bool afterCr_ = false;
};

}  // namespace host
