// One composed frame with every part busy: five scene parts fading, five chase parts
// stepping and crossfading while they fade in, Cut and Bit16 channels, a patch with
// specials and limits. The engine has 20 ms per frame; the target here is 10 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "engine/Composition.h"
#include "engine/Engine.h"
#include "showdata/ShowData.h"

namespace {

using namespace qzt;

constexpr int kLongFade = 1 << 30;  // keeps every fade running for the whole benchmark

std::unique_ptr<ShowData> BusyShow() {
  auto data = std::make_unique<ShowData>();
  std::mt19937 random(7);
  for (int s = 0; s < 40; ++s) {
    for (uint8_t& level : data->Scenes.Slots[s].Levels) level = static_cast<uint8_t>(random());
  }
  for (int c = 0; c < 5; ++c) {
    ChaseRecord& chase = data->Chases.Records[c];
    chase.StepCount = 6;
    for (int i = 0; i < 6; ++i) chase.Steps[i] = static_cast<int16_t>(c * 6 + i);
  }
  for (int ch = 0; ch < kChannels; ch += 16) data->Attributes.Attr[ch] = AttrCut;
  for (int ch = 8; ch < kChannels - 1; ch += 32) {
    data->Attributes.Attr[ch] = AttrBit16;
    data->Attributes.Attr[ch + 1] = AttrBit16Low;
  }
  for (int o = 0; o < kChannels; ++o) {
    data->Patch.Effective[o] = static_cast<int16_t>((o * 7) % kChannels);
    data->Attributes.Limit[o] = o % 5 == 0 ? 200 : 255;
  }
  data->Patch.Effective[3] = PatchUnpatched;
  data->Patch.Effective[4] = PatchAlwaysOn;
  data->Patch.Effective[5] = PatchCheckOn;
  return data;
}

void StartEverything(Composition& comp) {
  const CurveCode curves[] = {'N', 'A', 'C', 'S', 'O'};
  const int32_t modes[] = {0, ChaseReverse, ChaseRandom, ChaseHold, ChaseReverse | ChaseHold};
  for (int p = 0; p < kParts; ++p) {
    const PartLetter part = static_cast<PartLetter>('A' + p);
    comp.StartScene(part, 30 + p, 35 + p, -1, kLongFade, curves[p]);
    comp.StartChase(part, p, kLongFade, curves[(p + 1) % 5], 3, 2, curves[(p + 2) % 5],
                    modes[p]);
  }
}

void BM_ComposeFrame(benchmark::State& state) {
  auto data = BusyShow();
  Composition comp(*data, 5);
  StartEverything(comp);
  uint8_t input[kChannels];
  for (int ch = 0; ch < kChannels; ++ch) input[ch] = static_cast<uint8_t>(ch % 40);
  comp.TakeInput(input);
  uint8_t out[kChannels];
  for (auto _ : state) {
    comp.ComposeFrame(out, 1);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ComposeFrame);

// The same frame after a late cycle: three ticks stepped, one composition.
void BM_ComposeFrameThreeTicks(benchmark::State& state) {
  auto data = BusyShow();
  Composition comp(*data, 5);
  StartEverything(comp);
  uint8_t out[kChannels];
  for (auto _ : state) {
    comp.ComposeFrame(out, 3);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ComposeFrameThreeTicks);

class SteppingClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return ms += kEngineTickMs; }
  int64_t LocalWallMs() override { return 1'700'000'000'000; }
  int64_t ms = 0;
};

// The whole engine cycle around it: lock, wall clock, ticks, composition.
void BM_EngineFrame(benchmark::State& state) {
  auto data = BusyShow();
  EngineMailbox mailbox;
  SteppingClock clock;
  Engine engine(*data, mailbox, clock, 5);
  engine.WithLock([](Composition& comp) { StartEverything(comp); });
  uint8_t out[kChannels];
  for (auto _ : state) {
    engine.EngineFrame(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EngineFrame);

}  // namespace

BENCHMARK_MAIN();
