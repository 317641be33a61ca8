#include "web/ViewerFrame.h"

#include <cstdint>

namespace qzt {

bool IsOneViewerFrame(std::string_view message) {
  if (message.size() < 5 || message.size() > kMaxViewerMessage) return false;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<std::uint8_t>(message[i]);
  return length >= 1 && length == message.size() - 4;
}

}  // namespace qzt
