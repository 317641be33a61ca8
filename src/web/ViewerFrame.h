#pragma once
// The check of a message from a browser: one WebSocket message holds exactly one framed
// viewer message (length prefix included), within the viewer's size cap, that decodes.
#include <optional>
#include <string>
#include <string_view>

#include "ui/remote/SeamWire.h"

namespace qzt {

// The longest WebSocket message a browser may send: one viewer message and its prefix.
inline constexpr std::size_t kMaxViewerWebSocketMessage = seam::kMaxViewerMessage + seam::kLengthPrefixSize;

// The message body (type + payload, prefix removed) for the viewer hub; nullopt, with the
// reason in `error`, for anything else.
std::optional<std::string> ViewerBodyOf(std::string_view message, seam::DecodeError* error = nullptr);

}  // namespace qzt
