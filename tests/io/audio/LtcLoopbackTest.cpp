// LTC through real audio: our generator plays on a JACK server, its output port is wired to
// our reader's input port, and a time-code run follows the code it hears.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JackServer.h"
#include "engine/timecode/TimecodeRunFixture.h"
#include "io/audio/JackWiring.h"
#include "io/audio/PortAudioSystem.h"

namespace qzt {
namespace {

// One direction of the audio system only, so that each program half has one port.
class OneWayAudio : public AudioSystem {
 public:
  OneWayAudio(AudioSystem& audio, bool output) : audio_(audio), output_(output) {}
  std::unique_ptr<AudioStream> OpenOutput(int channels, AudioRenderer& r) override {
    return output_ ? audio_.OpenOutput(channels, r) : nullptr;
  }
  std::unique_ptr<AudioStream> OpenInput(AudioCapturer& c) override {
    return output_ ? nullptr : audio_.OpenInput(c);
  }
  std::string LastError() const override { return audio_.LastError(); }
  std::string HostApiName() const override { return audio_.HostApiName(); }

 private:
  AudioSystem& audio_;
  bool output_;
};

TEST(LtcLoopbackTest, GeneratedCodeLocksARunThatReadsIt) {
  JackServer server;
  ASSERT_TRUE(server.ready());
  PortAudioSystem audio(AudioSettings{});
  ASSERT_EQ(audio.HostApiName(), "JACK");
  OneWayAudio playing(audio, true), hearing(audio, false);
  TimecodeRunFixture generator(&playing);
  TimecodeRunFixture reader(&hearing);
  generator.unit.Initialise(TimeCodeSmpte);
  reader.unit.Initialise(TimeCodeSmpte);
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt", "qzt"));

  reader.Program({1.0, 1.5, 2.5});
  reader.OpenTimecodeRunAndStart();
  ASSERT_TRUE(generator.engine.WithLock([&](Composition&) {
    generator.unit.SetGeneratorTime(50);  // 00:00:00.50
    return generator.unit.BeginGenerator();
  }));

  // Both engines cycle every 20 ms of real time, as the audio runs in real time.
  auto next = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < 300 && reader.Fired().size() < 3; ++cycle) {
    generator.Cycle();
    reader.Cycle();
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  EXPECT_EQ(reader.Fired(), (std::vector<int>{0, 1, 2}));
  CueRunnerState s = reader.RunState();
  EXPECT_TRUE(s.Locked);
  TimeValue heard = static_cast<TimeValue>(reader.engine.WithLock([&](Composition&) {
    return reader.unit.Time();
  }));
  TimeValue played = static_cast<TimeValue>(generator.engine.WithLock([&](Composition&) {
    return generator.unit.GeneratorTime();
  }));
  // The reader hears what the generator wrote a few buffers earlier.
  EXPECT_GE(heard, 250);
  EXPECT_LE(played - heard, 50);
  EXPECT_GE(played - heard, 0);
  EXPECT_TRUE(reader.engine.WithLock([&](Composition&) { return reader.unit.Valid(); }));
  // GenLevel 50: the samples reach 128 +- 50, the level shows twice that.
  EXPECT_EQ(reader.engine.WithLock([&](Composition&) { return reader.unit.View().Level; }), 100);

  generator.unit.Release();
  reader.unit.Release();
}

// Without an audio device the generator plays into the null device, whose clock drives a
// program run by the generator to its end.
TEST(LtcLoopbackTest, GeneratorOnTheNullDeviceRunsAProgramToItsEnd) {
  PortAudioSystem audio(AudioSettings{"null", "", ""});
  TimecodeRunFixture run(&audio);
  run.unit.Initialise(TimeCodeSmpte);
  run.Program({0.2, 0.5});
  run.engine.WithLock([&](Composition&) {
    CueRunnerState& s = run.runner.State();
    s.Program = 0;
    s.TopCue = 0;
    s.EndCue = 1;
    s.Mode = RunGenOnce;
    run.runner.Open(ClockTimecode, RunKindTimeTable);
  });
  EXPECT_TRUE(run.engine.WithLock([&](Composition&) { return run.unit.GeneratorRunning(); }));
  auto next = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < 200 && !run.mailbox.ProgramEnded.load(); ++cycle) {
    run.Cycle();
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  EXPECT_TRUE(run.mailbox.ProgramEnded.load());
  EXPECT_EQ(run.Fired(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(run.engine.WithLock([&](Composition&) { return run.unit.GeneratorRunning(); }));
  run.unit.Release();
}

}  // namespace
}  // namespace qzt
