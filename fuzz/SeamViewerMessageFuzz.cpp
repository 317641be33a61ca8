// The viewer-to-server side of the viewer seam on any byte stream: the splitter and the
// decoder never read outside their input, and every message they take encodes back to
// exactly the bytes it came from (the encoding has one form per message).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/remote/SeamMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt::seam;
  FrameSplitter splitter(kMaxViewerMessage);
  // Two appends, so that messages split across reads are cut as well.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  splitter.Append(input.substr(0, size / 2));
  std::string body;
  auto drain = [&] {
    while (splitter.Next(body) == FrameSplitter::Status::Message) {
      const auto decoded = DecodeViewerMessage(body);
      if (decoded.message.has_value() != (decoded.error == DecodeError::None)) std::abort();
      if (!decoded.message) continue;
      const std::string again = Encode(*decoded.message);
      if (std::string_view(again).substr(kLengthPrefixSize) != body) std::abort();
    }
  };
  drain();
  splitter.Append(input.substr(size / 2));
  drain();
  return 0;
}
