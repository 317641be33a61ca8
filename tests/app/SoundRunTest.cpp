// A program with a synchronised sound, run on the real sound player and device over the null
// audio output: the sound's position is the program's clock, and the run is over only when
// the sound has ended.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "app/EngineAdapters.h"
#include "app/SoundServices.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "io/audio/PortAudioSystem.h"

namespace qzt {
namespace {

// An engine clock that stands still: the program time can only come from the sound.
class FrozenClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return 1000; }
  int64_t LocalWallMs() override { return 0; }
};

void WriteTone(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<short> samples(static_cast<std::size_t>(seconds * 44100), 8000);
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

TEST(SoundRunTest, TheSynchronisedSoundIsTheProgramClockUntilItEnds) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path("SOUND"));
  WriteTone(folder.Path("SOUND/click.wav"), 1.0);

  auto data = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  FrozenClock clock;
  Engine engine(*data, mailbox, clock, 3);
  CueRunner runner(*data, engine.Parts(), mailbox);
  SoundRequests requests;
  CueDevices devices;
  devices.Sound = &requests;
  devices.Runner = &runner;
  CueActions actions(*data, engine.Parts(), mailbox, devices, folder.path());
  SoundServices sound(*data, requests, folder.path());
  CueActionOutputs outputs(actions, nullptr, &sound.Player());
  runner.SetCueActions(&actions);
  runner.SetSoundRequests(&requests);
  runner.SetOutputs(&outputs);
  EngineStepSet steps;
  steps.Runner = &runner;
  steps.Sound = &sound.Player();
  engine.SetSteps(steps);
  engine.SetCueActions(&actions);
  PortAudioSystem audio(AudioSettings{"null", "", ""});
  std::string error;
  ASSERT_TRUE(sound.Start(audio, error)) << error;
  EXPECT_TRUE(sound.OutputIsNull());

  // Line 1: the synchronised sound at 0; lines 2 and 3 at 0.5 s and 0.8 s.
  data->ClearCueProgram(0);
  CueLine* lines = data->Cues.Lines[0];
  lines[0].Type = CueTypeSyncSound;
  std::memcpy(lines[0].Param, "click.wav", 9);
  lines[1].Type = CueTypeComment;
  lines[1].StartTime = 50;
  lines[2].Type = CueTypeComment;
  lines[2].StartTime = 80;
  engine.WithLock([&](Composition&) {
    runner.Saved() = SavedRun{0, 0, 2, RunOnce};
    runner.Open(ClockInternal, RunKindManual);
  });
  uint8_t out[kChannels];
  engine.EngineFrame(out);  // the program's sounds are opened
  ASSERT_TRUE(engine.WithLock([&](Composition&) { return runner.Start(); }));

  // A run on the operator's screen ends by stopping its count, Over.
  bool sawSyncDriven = false;
  bool overWhileSoundPlayed = false;
  CueRunnerState s;
  auto next = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < 150; ++cycle) {
    engine.EngineFrame(out);
    s = engine.WithLock([&](Composition&) { return runner.State(); });
    sawSyncDriven = sawSyncDriven || s.SyncDriven;
    if (!s.Counting) {
      overWhileSoundPlayed = sound.Player().SoundsPlaying();
      break;
    }
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  EXPECT_TRUE(sawSyncDriven);
  EXPECT_EQ(s.LastCue, 2);  // the frozen engine clock alone would never have reached 0.5 s
  EXPECT_FALSE(s.Counting);
  EXPECT_FALSE(overWhileSoundPlayed);
  EXPECT_EQ(sound.Player().SyncSoundPosition(), -1);  // the sound had ended
  EXPECT_EQ(sound.Player().LastMciError(), "");
  sound.Close();
}

}  // namespace
}  // namespace qzt
