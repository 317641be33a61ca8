// The Art-Net decoder on any datagram: whatever it accepts must point inside the datagram,
// and every byte it hands on is read (so that a read past the end is caught).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "io/ArtnetPackets.h"

namespace {

volatile unsigned g_sink;

bool Inside(const uint8_t* p, size_t n, const uint8_t* data, size_t size) {
  return p >= data && n <= size && p <= data + size - n;
}

unsigned Sum(const uint8_t* p, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  unsigned sum = ArtnetOpCode(data, size);
  ArtDmxView dmx;
  if (ParseArtDmx(data, size, dmx) && dmx.dataComplete) {
    if (!Inside(dmx.data, dmx.length, data, size)) std::abort();
    sum += Sum(dmx.data, dmx.length);
  }
  ArtPollReplyView reply;
  if (ParseArtPollReply(data, size, reply)) {
    if (!Inside(reply.shortName, kShortNameSize, data, size) ||
        !Inside(reply.longName, kLongNameSize, data, size) ||
        !Inside(reply.nodeReport, kNodeReportSize, data, size)) {
      std::abort();
    }
    sum += Sum(reply.shortName, kShortNameSize) + Sum(reply.longName, kLongNameSize) +
           Sum(reply.nodeReport, kNodeReportSize);
    for (int b = 0; b < 4; ++b) {
      sum += ReplyInputCarries(reply, b, 0x123) + ReplyOutputCarries(reply, b, 0);
    }
  }
  g_sink = sum;
  return 0;
}
