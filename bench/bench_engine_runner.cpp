// Cost of one runner step at the end of a full 9999-cue program: the step must not scan the
// program each cycle, whatever its length.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/CueRunner.h"

namespace qzt {
namespace {

class NoActions : public CueActionPort {
 public:
  void FireCue(int, int) override {}
  void BlackoutDevices() override {}
  void ServiceOutputs() override {}
};

void BM_RunnerStepAtEndOf9999Cues(benchmark::State& state) {
  auto data = std::make_unique<ShowData>();
  data->Cues.MaxCues = kCueLinesMax;
  data->Cues.Extended = 1;
  data->ClearCueProgram(0);
  for (int i = 0; i < kCueLinesMax; ++i) {
    data->Cues.Lines[0][i].Type = CueTypeBlank;
    data->Cues.Lines[0][i].StartTime = static_cast<uint32_t>(i);
  }
  EngineMailbox mailbox;
  Composition parts(*data, 3);
  CueRunner runner(*data, parts, mailbox);
  NoActions actions;
  runner.SetCueActions(&actions);
  auto& s = runner.State();
  s.Program = 0;
  runner.Saved() = SavedRun{0, 0, kCueLinesMax - 1, RunOnce};
  runner.Open(ClockInternal, RunKindManual);
  runner.Start();
  EngineCycle cycle;
  runner.AddElapsedTicks(10000);
  runner.RunnerStep(cycle);  // fires all 9999 cues; a manual run then stays Over
  for (auto _ : state) {
    runner.AddElapsedTicks(1);
    runner.RunnerStep(cycle);
    benchmark::DoNotOptimize(s.CurrentTime);
  }
  if (s.LastCue != kCueLinesMax - 1) state.SkipWithError("the program did not reach its end");
  state.counters["last_cue"] = s.LastCue;
}
BENCHMARK(BM_RunnerStepAtEndOf9999Cues);

}  // namespace
}  // namespace qzt

BENCHMARK_MAIN();
