#include "app/HeadlessLoop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <string>

#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "app/viewers/ViewerHub.h"
#include "io/IpcChannel.h"

namespace qzt {

bool HeadlessLoop::Step() {
  if (stopped_) return false;
  const Clock::time_point now = Clock::now();
  if (now >= nextTick_) {
    nextTick_ = now + std::chrono::milliseconds(host_.TickInterval());
    app_.Tick();  // refuses to run nested in itself
    return true;
  }
  const int waitMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(nextTick_ - now).count()) + 1;
  pollfd fds[3];
  enum Source { Signal, Commands, Viewers };
  Source sources[3];
  nfds_t count = 0;
  auto watch = [&](int fd, Source source) {
    if (fd < 0) return;
    fds[count] = {fd, POLLIN, 0};
    sources[count++] = source;
  };
  watch(signalFd_, Signal);
  watch(ipc_ && ipc_->IsOpen() ? ipc_->Fd() : -1, Commands);
  watch(hub_ ? hub_->InboxFd() : -1, Viewers);
  if (::poll(fds, count, waitMs) <= 0) return true;
  for (nfds_t i = 0; i < count; ++i) {
    if (!(fds[i].revents & POLLIN)) continue;
    switch (sources[i]) {
      case Signal: {
        signalfd_siginfo info{};
        if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
          host_.Report("signal " + std::to_string(info.ssi_signo) + ": closing");
        stopped_ = true;
        return false;
      }
      case Commands:
        ipc_->Serve([&](std::string_view text) { return app_.HandleCommand(text); });
        if (hub_) hub_->PaintCells();  // what the command changed, to the viewers
        break;
      case Viewers:
        hub_->ServeInbox();
        break;
    }
  }
  return true;
}

}  // namespace qzt
