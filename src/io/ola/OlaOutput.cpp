#include "io/ola/OlaOutput.h"

#include <pthread.h>

#include <cstring>

namespace qzt {

OlaOutput::OlaOutput(OlaLink& link, uint16_t port, unsigned universe)
    : link_(link), port_(port), universe_(universe) {}

OlaOutput::~OlaOutput() { Terminate(); }

void OlaOutput::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    stop_ = false;
  }
  SetStatus(OlaState::Connecting, false);
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "qzt-ola");
    Run();
  });
}

void OlaOutput::Terminate() {
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    stop_ = true;
  }
  mailboxFilled_.notify_all();
  stopRequested_.notify_all();
  link_.Interrupt();
  if (thread_.joinable()) thread_.join();
  link_.Close();
  SetStatus(OlaState::Off, false);
}

void OlaOutput::Offer(const uint8_t* levels) {
  const bool changed = !offeredAny_ || std::memcmp(lastOffered_.data(), levels, kChannels) != 0;
  if (!changed && ++framesSinceOffer_ < RefreshFrames) return;
  framesSinceOffer_ = 0;
  offeredAny_ = true;
  std::memcpy(lastOffered_.data(), levels, kChannels);
  {
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    std::memcpy(mailbox_.data(), levels, kChannels);
    pending_ = true;
    everFilled_ = true;
  }
  mailboxFilled_.notify_one();
}

void OlaOutput::Run() {
  std::unique_lock<std::mutex> lock(mailboxMutex_);
  while (!stop_) {
    lock.unlock();
    const bool connected = link_.Connect(port_);
    if (connected) {
      SetStatus(OlaState::Connected, false);
      if (SendWhileConnected()) {
        lock.lock();
        break;  // asked to stop
      }
    }
    link_.Close();
    SetStatus(OlaState::Failed, true);
    lock.lock();
    // Frames offered meanwhile only fill the mailbox: they do not wake this wait.
    stopRequested_.wait_for(lock, RetryPeriod, [this] { return stop_; });
  }
}

// Sends until the connection is lost (false) or the output stops (true).
bool OlaOutput::SendWhileConnected() {
  Frame frame;
  // olad holds nothing of ours after a (re)connection: the newest frame goes at once.
  bool resend = true;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mailboxMutex_);
      mailboxFilled_.wait(lock, [&] { return stop_ || pending_ || (resend && everFilled_); });
      if (stop_) return true;
      frame = mailbox_;
      pending_ = false;
    }
    resend = false;
    if (!link_.SendDmx(universe_, frame)) return false;
    framesSent_.fetch_add(1, std::memory_order_relaxed);
  }
}

void OlaOutput::SetStatus(OlaState state, bool withError) {
  std::string error = withError ? link_.LastError() : std::string();
  std::lock_guard<std::mutex> lock(statusMutex_);
  status_.state = state;
  if (withError) status_.error = std::move(error);
}

OlaStatus OlaOutput::Status() const {
  std::lock_guard<std::mutex> lock(statusMutex_);
  return status_;
}

}  // namespace qzt
