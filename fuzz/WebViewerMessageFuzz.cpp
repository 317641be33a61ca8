// A WebSocket message from a browser as the web server checks it: whatever it takes is one
// whole viewer message within the cap that decodes and encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/remote/SeamMessages.h"
#include "web/ViewerFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  seam::DecodeError error = seam::DecodeError::None;
  const auto body = ViewerBodyOf(message, &error);
  if (body.has_value() != (error == seam::DecodeError::None)) std::abort();
  if (!body) return 0;
  if (body->size() > seam::kMaxViewerMessage || message.substr(seam::kLengthPrefixSize) != *body)
    std::abort();
  const auto decoded = seam::DecodeViewerMessage(*body);
  if (!decoded.message || seam::Encode(*decoded.message) != message) std::abort();
  return 0;
}
