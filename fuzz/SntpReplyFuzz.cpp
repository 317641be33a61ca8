// The SNTP answer checks on any datagram: they never read past it, an accepted answer names
// no reject and carries a time, and every verdict has its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "io/sntp/SntpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  // The first eight bytes are the request's transmit timestamp, the rest is the answer.
  uint64_t request = 0;
  if (size < sizeof request) return 0;
  std::memcpy(&request, data, sizeof request);
  const SntpReply reply = CheckSntpReply(data + sizeof request, size - sizeof request, request);
  if (reply.reject == SntpReject::None && (reply.stratum < 1 || reply.stratum > 15)) std::abort();
  if (reply.kissCode.size() > 4) std::abort();
  if (reply.reject != SntpReject::None && SntpRejectText(reply).empty()) std::abort();
  return 0;
}
