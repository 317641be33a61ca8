// The cost of the OLA output on the 20 ms cycle: what the frame loop pays to hand a frame
// to the sender thread (qzt-ola), which does the send itself. Goal: under 5 µs per frame.
// Cases: a changed frame while the sender waits for work (the hand-over wakes it), an
// unchanged frame (a comparison only), and a changed frame while the sender hangs in a send
// to a stopped olad (the mailbox is overwritten, nobody is woken).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "io/ola/OlaOutput.h"

namespace {

using namespace qzt;

// A link whose sends return at once, or hang until released (a stopped olad).
class BenchLink final : public OlaLink {
 public:
  explicit BenchLink(bool hang) : hang_(hang) {}
  bool Connect(uint16_t) override { return true; }
  void Close() override {}
  bool SendDmx(unsigned, std::span<const uint8_t>) override {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [&] { return !hang_ || interrupted_; });
    return !interrupted_;
  }
  void ReceiveDmx(unsigned, const LevelsCallback&) override {}
  void Interrupt() override {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    released_.notify_all();
  }
  std::string LastError() const override { return {}; }

 private:
  const bool hang_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool interrupted_ = false;
};

void OfferFrames(benchmark::State& state, bool hang, bool change) {
  BenchLink link(hang);
  OlaOutput output(link, kOlaDefaultPort, 1);
  output.Start();
  std::array<uint8_t, OlaOutput::kChannels> frame{};
  uint8_t level = 0;
  for (auto _ : state) {
    if (change) frame[511] = ++level;
    output.Offer(frame.data());
    benchmark::ClobberMemory();
  }
  output.Terminate();
}

void BM_OlaOfferChangedFrame(benchmark::State& state) { OfferFrames(state, false, true); }
void BM_OlaOfferUnchangedFrame(benchmark::State& state) { OfferFrames(state, false, false); }
void BM_OlaOfferWhileOladStalls(benchmark::State& state) { OfferFrames(state, true, true); }

BENCHMARK(BM_OlaOfferChangedFrame);
BENCHMARK(BM_OlaOfferUnchangedFrame);
BENCHMARK(BM_OlaOfferWhileOladStalls);

}  // namespace

BENCHMARK_MAIN();
