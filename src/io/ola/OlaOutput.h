#pragma once
// The output universe sent to olad. The frame loop offers every composed frame; a frame that
// differs from the last one, or a refresh every RefreshFrames frames, goes into a one-frame
// mailbox, where the newest frame wins. The sender thread (qzt-ola) sleeps on a condition
// variable and hands the mailbox to olad, so a slow, stopped or missing olad costs at most
// dropped OLA frames and never holds up the frame loop. Without olad it tries again every
// RetryPeriod; after a (re)connection it sends the newest frame at once.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "io/ola/OlaLink.h"
#include "io/ola/OlaStatus.h"

namespace qzt {

class OlaOutput {
 public:
  static constexpr size_t kChannels = 512;
  static constexpr std::chrono::seconds RetryPeriod{5};
  // The Art-Net node's full resend interval (1500 ms) in 20 ms frames.
  static constexpr int RefreshFrames = 75;

  OlaOutput(OlaLink& link, uint16_t port, unsigned universe);
  ~OlaOutput();
  OlaOutput(const OlaOutput&) = delete;
  OlaOutput& operator=(const OlaOutput&) = delete;

  void Start();
  // Ends the sender thread; a send that waits on a stopped olad is interrupted.
  void Terminate();

  // --- the frame loop, once per frame: kChannels levels; never waits on olad ---
  void Offer(const uint8_t* levels);

  // --- any thread ---
  OlaStatus Status() const;
  unsigned Universe() const { return universe_; }
  uint64_t FramesSent() const { return framesSent_.load(std::memory_order_relaxed); }

 private:
  using Frame = std::array<uint8_t, kChannels>;
  void Run();
  bool SendWhileConnected();
  void SetStatus(OlaState state, bool withError);

  OlaLink& link_;
  const uint16_t port_;
  const unsigned universe_;

  // The mailbox; held only to copy a frame in or out.
  std::mutex mailboxMutex_;
  std::condition_variable mailboxFilled_;
  std::condition_variable stopRequested_;  // ends the wait between retries
  Frame mailbox_{};
  bool pending_ = false;
  bool everFilled_ = false;
  bool stop_ = false;

  // Owned by the frame loop.
  Frame lastOffered_{};
  bool offeredAny_ = false;
  int framesSinceOffer_ = 0;

  mutable std::mutex statusMutex_;
  OlaStatus status_;
  std::atomic<uint64_t> framesSent_{0};
  std::thread thread_;
};

}  // namespace qzt
