// The OSC parser on any datagram: it never reads outside the datagram, its counts stay
// within the lists, and every argument it stores can be read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "io/osc/OscMessage.h"

namespace {
volatile std::size_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  static OscMessage m;  // reused, as the listener reuses its one message
  if (!m.OscParse(data, size)) return 0;
  if (m.IntCount() > kOscMaxArguments || m.FloatCount() > kOscMaxArguments ||
      m.StringCount() > kOscMaxArguments || m.TypeTags().empty() || m.TypeTags()[0] != ',')
    std::abort();
  std::size_t sum = m.Address().size();
  for (int i = 0; i < m.IntCount(); ++i) sum += static_cast<uint32_t>(m.Int(i));
  for (int i = 0; i < m.FloatCount(); ++i) sum += m.Float(i) > 0 ? 1 : 0;
  for (int i = 0; i < m.StringCount(); ++i) sum += m.String(i).size();
  g_sink = sum;
  return 0;
}
