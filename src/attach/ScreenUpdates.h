#pragma once
// The server's messages applied to the viewer's copy of the screen.
#include "attach/RemoteScreen.h"
#include "ui/remote/SeamMessages.h"

namespace qzt::attach {

// What a message asks of the viewer beyond the copy of the screen.
struct UpdateEffect {
  bool bell = false;
  bool captionChanged = false;
  bool refused = false;  // a protocol version this viewer does not speak
};

UpdateEffect ApplyServerMessage(RemoteScreen& screen, const seam::ServerMessage& message);

}  // namespace qzt::attach
