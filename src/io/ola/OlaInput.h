#pragma once
// The input universe taken from olad. Its thread (qzt-ola-in) sleeps in libola's event loop
// and keeps the newest frame; the frame loop takes it once per frame and merges it into the
// Art-Net input, highest takes, with the Art-Net input's timeout. Without olad the thread
// tries again every RetryPeriod.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "io/ola/DmxInputHold.h"
#include "io/ola/OlaLink.h"
#include "io/ola/OlaStatus.h"

namespace qzt {

class OlaInput {
 public:
  static constexpr size_t kChannels = DmxInputHold::kChannels;
  static constexpr std::chrono::seconds RetryPeriod{5};

  OlaInput(OlaLink& link, uint16_t port, unsigned universe);
  ~OlaInput();
  OlaInput(const OlaInput&) = delete;
  OlaInput& operator=(const OlaInput&) = delete;

  void Start();
  void Terminate();

  // --- the frame loop, once per frame ---
  // Raises `levels` (kChannels) to the OLA input while it is alive; true while it is.
  bool MergeInto(uint8_t* levels);

  // --- any thread ---
  OlaStatus Status() const;
  unsigned Universe() const { return universe_; }
  uint64_t FramesReceived() const;

 private:
  void Run();
  void Receive(const uint8_t* levels, size_t count);
  void SetStatus(OlaState state, bool withError);

  OlaLink& link_;
  const uint16_t port_;
  const unsigned universe_;

  // The newest frame from olad; held only to copy it.
  mutable std::mutex receivedMutex_;
  std::array<uint8_t, kChannels> received_{};
  size_t receivedCount_ = 0;
  uint64_t receivedFrames_ = 0;

  // Owned by the frame loop.
  uint64_t takenFrames_ = 0;
  std::array<uint8_t, kChannels> taken_{};
  DmxInputHold hold_;

  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stop_ = false;

  mutable std::mutex statusMutex_;
  OlaStatus status_;
  std::thread thread_;
};

}  // namespace qzt
