/*
 * Runs a browser message through three checks, each with its own error: a complete frame, nothing
 * after it, and a body that decodes.
 */
#include "web/ViewerFrame.h"

#include "ui/remote/SeamMessages.h"

namespace qzt {

std::optional<std::string> ViewerBodyOf(std::string_view message, seam::DecodeError* error) {
  seam::DecodeError ignored;
  // Lets the code below set a reason without testing for a null pointer.
  seam::DecodeError& why = error ? *error : ignored;
  seam::FrameSplitter splitter(seam::kMaxViewerMessage);
  splitter.Append(message);
  std::string body;
  switch (splitter.Next(body)) {
    case seam::FrameSplitter::Status::Refused:
      why = splitter.Error();
      return std::nullopt;
    case seam::FrameSplitter::Status::NeedMore:
      why = seam::DecodeError::Truncated;
      return std::nullopt;
    case seam::FrameSplitter::Status::Message:
      break;
  }
  // Anything after the first message: a WebSocket message carries exactly one.
  if (splitter.Buffered() != 0) {
    why = seam::DecodeError::TrailingBytes;
    return std::nullopt;
  }
  // Decoding serves as a check here; the caller gets the undecoded body.
  why = seam::DecodeViewerMessage(body).error;
  if (why != seam::DecodeError::None) return std::nullopt;
  return body;
}

}  // namespace qzt
