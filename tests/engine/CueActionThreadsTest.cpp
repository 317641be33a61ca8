// Sound requests cross threads: cues post them under the engine mutex while the sound
// service takes them on its own schedule. Run under ThreadSanitizer to see the hand-over.
#include "CueActionFixture.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace qzt::testkit {
namespace {

TEST_F(CueActionTest, SoundRequestsHandOverWholeAliasesAcrossThreads) {
  const std::string names[] = {"a.wav", "Long Sound Name.mp3", "x"};
  const std::set<std::string> aliases = {"a", "Long_Sound_Name", "x"};
  std::mutex engineMutex;
  std::atomic<bool> done{false};
  constexpr int kCues = 300;

  std::thread cues([&] {
    for (int i = 0; i < kCues; ++i) {
      std::lock_guard<std::mutex> lock(engineMutex);
      Fire(i % 2 ? CueTypeSound : CueTypeSyncSound, Text(names[i % 3]));
    }
    done = true;
  });
  std::set<std::string> seen;
  int taken = 0;
  auto takeAll = [&] {
    char alias[SoundRequests::kAliasCapacity];
    for (bool sync : {false, true}) {
      if (sync ? sound.TakePlaySync(alias) : sound.TakePlay(alias)) {
        seen.insert(alias);
        ++taken;
      }
    }
  };
  while (!done) takeAll();
  cues.join();
  takeAll();

  EXPECT_GT(taken, 0);
  for (const std::string& alias : seen) EXPECT_EQ(aliases.count(alias), 1u) << alias;

  // One slot per kind: a request posted before the last was taken replaces it, whole, and is
  // taken once.
  Fire(CueTypeSound, Text(names[1]));
  Fire(CueTypeSound, Text(names[2]));
  Fire(CueTypeSyncSound, Text(names[2]));
  Fire(CueTypeSyncSound, Text(names[0]));
  char alias[SoundRequests::kAliasCapacity];
  ASSERT_TRUE(sound.TakePlay(alias));
  EXPECT_STREQ(alias, "x");
  EXPECT_FALSE(sound.TakePlay(alias));
  ASSERT_TRUE(sound.TakePlaySync(alias));
  EXPECT_STREQ(alias, "a");
  EXPECT_FALSE(sound.TakePlaySync(alias));
}

TEST(CueActionSoundRequests, OpenAndCloseStayPendingUntilFinished) {
  SoundRequests sound;
  sound.RequestOpenProgram(4);
  int program = -1;
  ASSERT_TRUE(sound.PeekOpen(program));
  EXPECT_EQ(program, 4);
  EXPECT_TRUE(sound.OpenPending());
  sound.FinishOpen();
  EXPECT_FALSE(sound.OpenPending());
  EXPECT_FALSE(sound.PeekOpen(program));

  sound.RequestCloseAll();
  EXPECT_TRUE(sound.CloseAllPending());
  sound.FinishCloseAll();
  EXPECT_FALSE(sound.CloseAllPending());

  sound.RequestResync(12345);
  int32_t time = 0;
  ASSERT_TRUE(sound.TakeResync(time));
  EXPECT_EQ(time, 12345);
  EXPECT_FALSE(sound.TakeResync(time));
}

}  // namespace
}  // namespace qzt::testkit
