#include "app/HeadlessLoop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "app/viewers/ViewerHub.h"
#include "io/IpcChannel.h"

namespace qzt {

namespace {

// A program at rest still ticks now and then: the status panels' devices (the Art-Net node's
// health) are looked at, and anything that woke nobody is taken up within this time.
constexpr std::chrono::milliseconds kRestingTick{1000};

}  // namespace

HeadlessLoop::Clock::duration HeadlessLoop::TickSpacing() const {
  const bool watched = hub_ && hub_->ViewerCount() > 0;
  if (!watched && app_.AtRest()) return kRestingTick;
  return std::chrono::milliseconds(host_.TickInterval());
}

void HeadlessLoop::TickWithin(Clock::duration spacing) {
  nextTick_ = std::min(nextTick_, Clock::now() + spacing);
}

bool HeadlessLoop::Step() {
  if (stopped_) return false;
  const Clock::time_point now = Clock::now();
  if (now >= nextTick_) {
    app_.Tick();  // refuses to run nested in itself
    nextTick_ = now + TickSpacing();  // after the tick: it may have left the rest
    return true;
  }
  const int waitMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(nextTick_ - now).count()) + 1;
  pollfd fds[4];
  enum Source { Signal, Wake, Commands, Viewers };
  Source sources[4];
  nfds_t count = 0;
  auto watch = [&](int fd, Source source) {
    if (fd < 0) return;
    fds[count] = {fd, POLLIN, 0};
    sources[count++] = source;
  };
  watch(signalFd_, Signal);
  watch(app_.MainWake().Fd(), Wake);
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
      case Wake:
        app_.MainWake().Drain();
        nextTick_ = Clock::now();  // what woke the loop waits for the tick
        break;
      case Commands:
        ipc_->Serve([&](std::string_view text) { return app_.HandleCommand(text); });
        if (hub_) hub_->PaintCells();  // what the command changed, to the viewers
        TickWithin(std::chrono::milliseconds(host_.TickInterval()));  // may end the rest
        break;
      case Viewers:
        hub_->ServeInbox();
        TickWithin(std::chrono::milliseconds(host_.TickInterval()));  // a viewer came, or a key
        break;
    }
  }
  return true;
}

}  // namespace qzt
