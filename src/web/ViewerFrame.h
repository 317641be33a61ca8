#pragma once
// The first check of a message from a browser: one WebSocket message holds exactly one
// framed viewer message, "u32 length (little-endian, >= 1) + u8 type + payload", within the
// size allowed from a viewer.
#include <cstddef>
#include <string_view>

namespace qzt {

inline constexpr std::size_t kMaxViewerMessage = 4096;  // whole message, prefix included

bool IsOneViewerFrame(std::string_view message);

}  // namespace qzt
