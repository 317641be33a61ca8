// LTC through real audio on a JACK server at 44.1, 48 and 96 kHz (the codec keeps 44100 Hz,
// the streams convert at their edges): our generator wired to our reader, our generator read
// by libltc, and code libltc encodes at the server's rate read by our reader.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JackServer.h"
#include "engine/timecode/LibLtcPeer.h"
#include "engine/timecode/TimecodeRunFixture.h"
#include "io/audio/JackAudioPlayer.h"
#include "io/audio/JackAudioRecorder.h"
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

// Both engines cycle every 20 ms of real time, as the audio runs in real time, until `done`
// holds or `cycles` passed.
template <class Done>
void CycleInRealTime(int cycles, Done done, TimecodeRunFixture& a, TimecodeRunFixture* b = nullptr) {
  auto next = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < cycles && !done(); ++cycle) {
    a.Cycle();
    if (b != nullptr) b->Cycle();
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
}

class LtcJackTest : public ::testing::TestWithParam<int> {};

TEST_P(LtcJackTest, GeneratedCodeLocksARunThatReadsIt) {
  QZT_SKIP_WITHOUT_JACK();
  JackServer server(GetParam());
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

  CycleInRealTime(300, [&] { return reader.Fired().size() >= 3; }, generator, &reader);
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

// Our generator on the server, recorded by a JACK client: libltc reads consecutive frames
// from the recording at the server's rate.
TEST_P(LtcJackTest, LibLtcReadsTheGeneratorAtTheServersRate) {
  QZT_SKIP_WITHOUT_JACK();
  const int rate = GetParam();
  JackServer server(rate);
  ASSERT_TRUE(server.ready());
  PortAudioSystem audio(AudioSettings{});
  OneWayAudio playing(audio, true);
  TimecodeRunFixture generator(&playing);
  generator.unit.Initialise(TimeCodeSmpte);  // with no input: only the output must open
  ASSERT_EQ(generator.unit.AudioError().find("output"), std::string::npos);
  JackAudioRecorder recorder(static_cast<std::size_t>(rate) * 2);  // two seconds
  ASSERT_TRUE(recorder.ok());
  ASSERT_EQ(recorder.SampleRate(), rate);
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt", "qzt-recorder"));
  ASSERT_TRUE(generator.engine.WithLock([&](Composition&) {
    generator.unit.SetGeneratorDigits(TimecodeDigits{1, 2, 3, 4});
    return generator.unit.BeginGenerator();
  }));
  CycleInRealTime(500, [&] { return recorder.Full(); }, generator);
  generator.unit.Release();
  ASSERT_TRUE(recorder.Full());

  const std::vector<TimecodeDigits> frames = LibLtcDecode(recorder.EightBit(), 30, rate);
  ASSERT_GE(frames.size(), 40u);  // two seconds at 30 frames, less the start
  // A test machine under load may starve the generator for a moment (a gap of silence that
  // costs libltc a frame); the code itself must count on frame by frame.
  std::size_t steps = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const TimecodeDigits& b = frames[i];
    EXPECT_EQ(b.Hours, 1);
    EXPECT_EQ(b.Minutes, 2);
    EXPECT_TRUE(b.Seconds >= 3 && b.Seconds <= 8 && b.Frames >= 0 && b.Frames < 30);
    if (i == 0) continue;
    const TimecodeDigits& a = frames[i - 1];
    if (b.Seconds * 30 + b.Frames == a.Seconds * 30 + a.Frames + 1) ++steps;
  }
  EXPECT_GE(steps * 10, (frames.size() - 1) * 9) << steps << " of " << frames.size() - 1;
  EXPECT_EQ(frames.front().Seconds, 3);
}

// Code that libltc encodes at the server's rate, played by a JACK client into our reader:
// the run locks and fires its cues as the code passes them.
TEST_P(LtcJackTest, ARunFollowsCodeLibLtcEncodesAtTheServersRate) {
  QZT_SKIP_WITHOUT_JACK();
  const int rate = GetParam();
  JackServer server(rate);
  ASSERT_TRUE(server.ready());
  JackAudioPlayer player(LibLtcAudio(30, {{TimecodeDigits{0, 0, 0, 0}, 105}}, rate));
  ASSERT_TRUE(player.ok());
  ASSERT_EQ(player.SampleRate(), rate);
  PortAudioSystem audio(AudioSettings{});
  OneWayAudio hearing(audio, false);
  TimecodeRunFixture reader(&hearing);
  reader.unit.Initialise(TimeCodeSmpte);  // with no output: only the input must open
  ASSERT_EQ(reader.unit.AudioError().find("input"), std::string::npos);
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt-player", "qzt"));
  reader.Program({1.0, 1.5, 2.5});
  reader.OpenTimecodeRunAndStart();
  player.Play();
  CycleInRealTime(300, [&] { return reader.Fired().size() >= 3; }, reader);
  EXPECT_EQ(reader.Fired(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(reader.RunState().Locked);
  EXPECT_TRUE(reader.engine.WithLock([&](Composition&) { return reader.unit.Valid(); }));
  reader.unit.Release();
}

INSTANTIATE_TEST_SUITE_P(Rates, LtcJackTest, ::testing::Values(44100, 48000, 96000));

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
  CycleInRealTime(200, [&] { return run.mailbox.ProgramEnded.load(); }, run);
  EXPECT_TRUE(run.mailbox.ProgramEnded.load());
  EXPECT_EQ(run.Fired(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(run.engine.WithLock([&](Composition&) { return run.unit.GeneratorRunning(); }));
  run.unit.Release();
}

}  // namespace
}  // namespace qzt
