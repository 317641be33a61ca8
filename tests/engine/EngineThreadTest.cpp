// Run under ThreadSanitizer (QZT_SANITIZE=thread): the engine cycle and the entry points
// of the other threads must share the part state without a data race.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/Engine.h"

namespace qzt {
namespace {

// Each call to the monotonic clock is one tick later.
class RunningClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return ms.fetch_add(kEngineTickMs); }
  int64_t LocalWallMs() override { return 0; }
  std::atomic<int64_t> ms{0};
};

// Cue actions as the engine calls them: with its mutex held, straight on the parts.
class SceneCueActions : public CueActionPort {
 public:
  explicit SceneCueActions(Engine& engine) : engine_(engine) {}
  void FireCue(int program, int line) override {
    ++fired;
    engine_.Parts().StartScene(static_cast<char>('A' + line % 5), program, -1, -1, line % 7,
                               'S');
  }
  void BlackoutDevices() override { ++blackouts; }
  void ServiceOutputs() override {}
  int fired = 0;  // guarded by the engine mutex
  int blackouts = 0;

 private:
  Engine& engine_;
};

TEST(EngineThreadTest, EntryPointsFromTwoThreadsWhileTheCycleRuns) {
  auto data = std::make_unique<ShowData>();
  for (int s = 0; s < 4; ++s) data->Scenes.Slots[s].Levels[s] = 100 + s;
  data->Chases.Records[0].StepCount = 3;
  for (int i = 0; i < 3; ++i) data->Chases.Records[0].Steps[i] = static_cast<int16_t>(i);
  EngineMailbox mailbox;
  RunningClock clock;
  Engine engine(*data, mailbox, clock, 5);
  SceneCueActions actions(engine);
  engine.SetCueActions(&actions);

  constexpr int kRounds = 2000;
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread cycle([&] {
    uint8_t out[kChannels];
    uint8_t input[kChannels] = {};
    while (!stop) {
      engine.EngineFrame(out);
      input[0] = static_cast<uint8_t>(cycles.load());
      engine.TakeInput(input);
      ++cycles;
    }
  });
  std::thread remote([&] {
    for (int i = 0; i < kRounds; ++i) {
      engine.StartChase(static_cast<char>('A' + i % 5), i % 3 == 0 ? -1 : 0, i % 4, 'O', 1 + i % 3,
                        i % 2, 'N', i % 2 ? ChaseRandom : ChaseReverse | ChaseOnce);
      const uint8_t levels[] = {static_cast<uint8_t>(i), 7};
      engine.FillRemoteLevels(i % 512, 511, levels, 2);
      if (i % 100 == 0) engine.Blackout();
    }
  });
  std::thread ui([&] {
    LevelFrame shown;
    ScenePart scenes[kParts];
    ChasePart chases[kParts];
    for (int i = 0; i < kRounds; ++i) {
      engine.StartScene('B', i % 4, (i + 1) % 4, -1, i % 5, 'N');
      engine.FireCue(i % 4, i);
      engine.CopyLevels(Engine::LevelSource::Output, shown);
      if (i % 50 == 0) engine.CopyPartStates(scenes, chases);
      if (i % 500 == 0) engine.ToggleOutputHold();
      engine.SetDebugTime(i % 2 == 0, 0.25);
    }
  });
  remote.join();
  ui.join();
  while (cycles < 100) std::this_thread::yield();
  stop = true;
  cycle.join();

  EXPECT_EQ(engine.WithLock([&](Composition&) { return actions.fired; }), kRounds);
  EXPECT_EQ(engine.WithLock([&](Composition&) { return actions.blackouts; }), kRounds / 100);

  // Settled: after a blackout every part is dark and free again.
  engine.SetOutputHold(false);
  engine.Blackout();
  uint8_t in[kChannels] = {};
  engine.TakeInput(in);
  uint8_t out[kChannels];
  engine.EngineFrame(out);
  for (int ch = 0; ch < kChannels; ++ch) ASSERT_EQ(out[ch], 0) << ch;
  EXPECT_TRUE(engine.FadesIdle());
}

}  // namespace
}  // namespace qzt
