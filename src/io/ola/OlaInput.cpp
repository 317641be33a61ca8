#include "io/ola/OlaInput.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace qzt {

OlaInput::OlaInput(OlaLink& link, uint16_t port, unsigned universe)
    : link_(link), port_(port), universe_(universe) {}

OlaInput::~OlaInput() { Terminate(); }

void OlaInput::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stop_ = false;
  }
  SetStatus(OlaState::Connecting, false);
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "qzt-ola-in");
    Run();
  });
}

void OlaInput::Terminate() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  link_.Interrupt();
  if (thread_.joinable()) thread_.join();
  link_.Close();
  SetStatus(OlaState::Off, false);
}

void OlaInput::Run() {
  const OlaLink::LevelsCallback onLevels = [this](const uint8_t* levels, size_t count) {
    Receive(levels, count);
  };
  std::unique_lock<std::mutex> lock(stopMutex_);
  while (!stop_) {
    lock.unlock();
    if (link_.Connect(port_)) {
      SetStatus(OlaState::Connected, false);
      link_.ReceiveDmx(universe_, onLevels);  // returns when the connection ends
    }
    link_.Close();
    lock.lock();
    if (stop_) break;
    SetStatus(OlaState::Failed, true);
    stopped_.wait_for(lock, RetryPeriod, [this] { return stop_; });
  }
}

void OlaInput::Receive(const uint8_t* levels, size_t count) {
  if (count == 0) return;
  std::lock_guard<std::mutex> lock(receivedMutex_);
  receivedCount_ = std::min(count, kChannels);
  std::memcpy(received_.data(), levels, receivedCount_);
  ++receivedFrames_;
}

bool OlaInput::MergeInto(uint8_t* levels) {
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    if (receivedFrames_ != takenFrames_) {
      takenFrames_ = receivedFrames_;
      count = receivedCount_;
      std::memcpy(taken_.data(), received_.data(), count);
    }
  }
  // Counted down on every frame, the one that brought data too, as the Art-Net input is.
  if (count > 0) hold_.Take(taken_.data(), count);
  hold_.Tick();
  hold_.MergeInto(levels);
  return hold_.Alive();
}

uint64_t OlaInput::FramesReceived() const {
  std::lock_guard<std::mutex> lock(receivedMutex_);
  return receivedFrames_;
}

void OlaInput::SetStatus(OlaState state, bool withError) {
  std::string error = withError ? link_.LastError() : std::string();
  std::lock_guard<std::mutex> lock(statusMutex_);
  status_.state = state;
  if (withError) status_.error = std::move(error);
}

OlaStatus OlaInput::Status() const {
  std::lock_guard<std::mutex> lock(statusMutex_);
  return status_;
}

}  // namespace qzt
