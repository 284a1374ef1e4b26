/*
 * Stands between the caller's telnet stream and the door's plain bytes, with libtelnet doing the
 * protocol. Decode strips subnegotiations, then feeds libtelnet, which calls OnEvent before
 * telnet_recv returns; decoded_ and offering_ tell OnEvent which call it is serving. The filter's
 * state and afterCr_ outlast a read, so a sequence may be split between two.
 */
#include "host/line/telnet_codec.h"

#include <libtelnet.h>

#include "host/line/telnet_names.h"
#include "host/system/trace.h"

namespace host {

namespace {

// Options we take part in; libtelnet refuses every other one.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

// libtelnet keeps this pointer and hands it to OnEvent, so the codec must stay at one address
// while telnet_ lives.
TelnetCodec::TelnetCodec(Sink send, Sink reply)
    : send_(std::move(send)),
      reply_(std::move(reply)),
      telnet_(telnet_init(kOptions, OnEvent, 0, this)) {}

TelnetCodec::~TelnetCodec() {
  telnet_free(telnet_);
}

void TelnetCodec::Offer() {
  offering_ = true;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  offering_ = false;
}

void TelnetCodec::Decode(const char* bytes, std::size_t size, std::string& data) {
  outsideSubnegotiations_.clear();
  subnegotiations_.Filter(bytes, size, outsideSubnegotiations_);
  decoded_ = &data;
  telnet_recv(telnet_, outsideSubnegotiations_.data(), outsideSubnegotiations_.size());
  decoded_ = nullptr;
}

void TelnetCodec::Encode(const char* bytes, std::size_t size) {
  telnet_send(telnet_, bytes, size);
}

void TelnetCodec::TakeData(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char byte = bytes[i];
    // Only the one byte after a CR is dropped: CR LF gives CR, CR CR LF gives two CRs, and a lone
    // LF passes.
    const bool endOfCr = afterCr_ && (byte == '\0' || byte == '\n');
    afterCr_ = byte == '\r';
    if (!endOfCr) decoded_->push_back(byte);
  }
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  TelnetCodec& codec = *static_cast<TelnetCodec*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      codec.TakeData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      // Data from Encode arrives as a send event too, with neither flag set, and so stays out of
      // the trace.
      if ((codec.decoded_ || codec.offering_) && tracing)
        Trace("telnet sent ", TelnetCommandsIn(event->data.buffer, event->data.size));
      (codec.decoded_ ? codec.reply_ : codec.send_)(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      Trace("telnet trouble: ", event->error.msg);
      break;
    default:
      break;  // commands and negotiation results carry nothing for the door
  }
}

}  // namespace host
