// The chase editor rewrites a chase's steps on the main thread while the engine cycle plays
// the same chase on its own thread. Every scene here is one level on all channels and the
// chase steps without a crossfade, so each composed frame must be one scene's level (or
// dark) on every channel. Run under ThreadSanitizer, this test also shows any access to the
// step array that bypasses the engine mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "ChaseEditorFixture.h"

namespace qzt {
namespace {

class ChaseEditorThreadTest : public testing::Test, public ChaseEditorFixture {};

TEST_F(ChaseEditorThreadTest, StepRewritesWhileTheEngineStepsThroughTheChase) {
  std::set<int> allowed = {0};
  for (int i = 0; i < 9; ++i) {
    Scene(100 + i, i + 1, "", static_cast<uint8_t>(20 * (i + 1)));
    allowed.insert(20 * (i + 1));
  }
  SetSteps(0, {100, 101, 102, 103, 104, 105});
  editor.Open(&mainWindow, 0);
  engine.StartChase('A', 0, 0, 'N', 1, 0, 'N', 0);

  std::atomic<bool> stop{false};
  std::atomic<int> frames{0}, wrong{0};
  std::thread engineThread([&] {
    LevelFrame levels{};
    while (!stop.load()) {
      Cycle();  // one tick: the chase takes its next step
      engine.CopyLevels(Engine::LevelSource::Control, levels);
      bool uniform = true;
      for (uint8_t level : levels) uniform = uniform && level == levels[0];
      if (!uniform || !allowed.count(levels[0])) ++wrong;
      ++frames;
    }
  });

  for (int round = 0; round < 30; ++round) {
    engine.StartChase('A', 0, 0, 'N', 1, 0, 'N', 0);  // a preview on the append row stops it
    services.dialogs.TypeLine(std::to_string(1 + round % 9));
    Key('1');                              // insert
    Key(vk::F5);                           // reverse
    Key(vk::Home);
    ShiftKey(vk::F5);
    Keys(vk::Down, 2);
    ShiftKey(vk::F6);                      // copy three steps
    ShiftKey(vk::F8);                      // paste them
    Key(vk::Delete);
    services.dialogs.TypeLine("3");
    services.dialogs.TypeLine("4");
    Key(vk::F10);                          // scenes 3..6
    if (Steps(0).size() > 150) Key(vk::F6);  // clear
    Refresh();
  }
  stop = true;
  engineThread.join();
  EXPECT_GT(frames.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(services.dialogs.ScriptUsedUp());
  Key(vk::F12);
}

}  // namespace
}  // namespace qzt
