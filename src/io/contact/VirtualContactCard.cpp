#include "io/contact/VirtualContactCard.h"

#include "io/contact/VirtualCardCommands.h"

namespace qzt {

bool VirtualContactCard::Open(const std::string& programFolder) {
  path_ = IpcSocketPath(programFolder, kVirtualCardSocketName);
  return server_.Open(path_);
}

void VirtualContactCard::Service() {
  if (!server_.IsOpen()) return;
  server_.Serve([this](std::string_view text) {
    uint32_t inputs = inputs_.load(std::memory_order_acquire);
    VirtualCardAnswer answer =
        PerformVirtualCardCommand(text, inputs, outputs_.load(std::memory_order_acquire));
    inputs_.store(inputs, std::memory_order_release);
    return IpcAnswer{answer.Taken, answer.Text};
  });
}

}  // namespace qzt
