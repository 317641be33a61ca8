// A program with a synchronised sound, run on the real sound player and device: over the null
// audio output the sound's position is the program's clock, and the run is over only when the
// sound has ended; over an output that did not open, the sound fails and the run ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "TempFolder.h"
#include "app/EngineAdapters.h"
#include "app/SoundServices.h"
#include "app/ToneFile.h"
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

// The engine, runner, cue actions and sound services of the program, wired as it wires them.
struct SoundRun {
  explicit SoundRun(EngineClock& clock, const std::string& folder)
      : data(std::make_unique<ShowData>()),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        actions(*data, engine.Parts(), mailbox, Devices(), folder),
        sound(*data, requests, folder),
        outputs(actions, nullptr, &sound.Player()) {
    runner.SetCueActions(&actions);
    runner.SetSoundRequests(&requests);
    runner.SetOutputs(&outputs);
    EngineStepSet steps;
    steps.Runner = &runner;
    steps.Sound = &sound.Player();
    engine.SetSteps(steps);
    engine.SetCueActions(&actions);
  }
  CueDevices Devices() {
    CueDevices devices;
    devices.Sound = &requests;
    devices.Runner = &runner;
    return devices;
  }

  // Line 1: the synchronised sound at 0; lines 2 and 3 at 0.5 s and 0.8 s. Opened and
  // started as the operator's run screen does.
  void OpenAndStart() {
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
    engine.EngineFrame(out);  // the program's sounds are opened
    ASSERT_TRUE(engine.WithLock([&](Composition&) { return runner.Start(); }));
  }

  std::unique_ptr<ShowData> data;
  EngineMailbox mailbox;
  Engine engine;
  CueRunner runner;
  SoundRequests requests;
  CueActions actions;
  SoundServices sound;
  CueActionOutputs outputs;
  uint8_t out[kChannels] = {};
};

TEST(SoundRunTest, TheSynchronisedSoundIsTheProgramClockUntilItEnds) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path("SOUND"));
  WriteTone(folder.Path("SOUND/click.wav"), 1.0);
  FrozenClock clock;
  SoundRun run(clock, folder.path());
  PortAudioSystem audio(AudioSettings{"null", "", ""});
  std::string error;
  ASSERT_TRUE(run.sound.Start(audio, error)) << error;
  EXPECT_TRUE(run.sound.OutputIsNull());
  run.OpenAndStart();

  // A run on the operator's screen ends by stopping its count, Over.
  bool sawSyncDriven = false;
  bool overWhileSoundPlayed = false;
  CueRunnerState s;
  auto next = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < 150; ++cycle) {
    run.engine.EngineFrame(run.out);
    s = run.engine.WithLock([&](Composition&) { return run.runner.State(); });
    sawSyncDriven = sawSyncDriven || s.SyncDriven;
    if (!s.Counting) {
      overWhileSoundPlayed = run.sound.Player().SoundsPlaying();
      break;
    }
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  EXPECT_TRUE(sawSyncDriven);
  EXPECT_EQ(s.LastCue, 2);  // the frozen engine clock alone would never have reached 0.5 s
  EXPECT_FALSE(s.Counting);
  EXPECT_FALSE(overWhileSoundPlayed);
  EXPECT_EQ(run.sound.Player().SyncSoundPosition(), -1);  // the sound had ended
  EXPECT_EQ(run.sound.Player().LastMciError(), "");
  run.sound.Close();
}

// An audio system whose output device exists but does not open (busy, gone).
class DeadOutputAudio : public AudioSystem {
 public:
  std::unique_ptr<AudioStream> OpenOutput(int, AudioRenderer&) override { return nullptr; }
  std::unique_ptr<AudioStream> OpenInput(AudioCapturer&) override { return nullptr; }
  std::string LastError() const override { return "Device unavailable"; }
  std::string HostApiName() const override { return "ALSA"; }
};

// An engine clock the test moves: 20 ms a cycle.
class SteppedClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return ms; }
  int64_t LocalWallMs() override { return ms; }
  int64_t ms = 1000;
};

// On an output that did not open, the synchronised sound fails with an MCI error instead of
// "playing" at 0 for ever, and the run goes on by its own clock to its end.
TEST(SoundRunTest, ASynchronisedSoundOnADeadOutputFailsAndTheRunEnds) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path("SOUND"));
  WriteTone(folder.Path("SOUND/click.wav"), 1.0);
  SteppedClock clock;
  SoundRun run(clock, folder.path());
  DeadOutputAudio audio;
  std::string error;
  EXPECT_FALSE(run.sound.Start(audio, error));
  EXPECT_NE(error.find("Device unavailable"), std::string::npos) << error;
  run.OpenAndStart();

  CueRunnerState s;
  for (int cycle = 0; cycle < 200; ++cycle) {
    clock.ms += 20;
    run.engine.EngineFrame(run.out);
    s = run.engine.WithLock([&](Composition&) { return run.runner.State(); });
    if (!s.Counting) break;
  }
  EXPECT_FALSE(s.Counting);
  EXPECT_EQ(s.LastCue, 2);
  EXPECT_FALSE(run.sound.Player().SoundsPlaying());
  EXPECT_EQ(run.sound.Player().LastMciError(),
            std::string(kMciErrorPrefix) + "デバイスの準備ができていません。");
  EXPECT_GE(run.sound.Sender().ErrorCount(), 1u);
  run.sound.Close();
}

}  // namespace
}  // namespace qzt
