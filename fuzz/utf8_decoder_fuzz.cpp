// Any bytes a caller sends, in any split over reads, with the character set asked or set: no
// crash, never more keys than bytes, and no byte below 0x80 that the caller did not send itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/charset/caller_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const host::CharsetSetting setting =
      data[0] % 2 == 0 ? host::CharsetSetting::kUtf8 : host::CharsetSetting::kAuto;
  const std::size_t chunk = 1 + data[1] % 16;
  const std::string sent(reinterpret_cast<const char*>(data + 2), size - 2);
  host::CallerCharset charset(setting);
  if (charset.WantsToAsk()) charset.Ask();
  std::string keys;
  for (std::size_t at = 0; at < sent.size(); at += chunk)
    charset.Decode(sent.substr(at, chunk), keys);
  charset.Decide();
  if (keys.size() > sent.size()) std::abort();
  for (unsigned char key : keys)
    if (key < 0x80 && sent.find(static_cast<char>(key)) == std::string::npos) std::abort();
  return 0;
}
